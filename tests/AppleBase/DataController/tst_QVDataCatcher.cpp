#include "../Database/DatabaseTestFixture.h"

#include "Audio.h"
#include "DailyReview.h"
#include "Project.h"
#include "QVDataCatcher.h"
#include "QVOperation.h"
#include "QVSyncRequest.h"
#include "QVSyncResult.h"
#include "QVUnansweredUpload.h"
#include "Task.h"

#include <QTemporaryDir>
#include <limits>

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using nlohmann::json;

namespace {

json taskWire(const QString &uuid, const QString &title)
{
    return {{"uuid", uuid.toStdString()}, {"title", title.toStdString()}, {"usn", 7}};
}

} // namespace

class TestQVDataCatcher : public QObject
{
    Q_OBJECT

    QString m_path;

    QStringList rows(const QString &sql) const { return queryPlain(m_path, sql); }
    QStringList pending() const
    {
        return rows(QStringLiteral("select zitemtype, zitemid, ifnull(zextraid, '~') from ZOperationLogs order by z_pk"));
    }
    static bool catchReply(const json &reply, QVSyncResult &result, QVDataCatcher::Outcome *outcome = nullptr,
                           bool fromCheckout = false)
    {
        return QVDataCatcher::sharedInstance().catchMixedObjects(&reply, result, fromCheckout, outcome);
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }
    void cleanup() { UnInitQuorvaLog(); }

    // The service's newer version replaces a local edit that was not uploaded, and its pending
    // operation goes with it; a daily review is stored and keeps its pending operations.
    void serverWinsOverPendingChanges()
    {
        auto task = std::make_shared<Task>();
        task->setUuid(QStringLiteral("t1"));
        task->setTitle(QStringLiteral("local"));
        task->setSerialNo(5);
        task->setTrashed(QVDate::dateWithMilliSecondsTimeIntervalSince1970(1797000000500));
        QVERIFY(QVDatabase::current()->dbTask().save(task, true));
        QVERIFY(QVOperation::appendOpOfTask(*task, OpTypeTrash));
        auto review = std::make_shared<DailyReview>();
        review->setDate(QStringLiteral("20261214"));
        QVERIFY(QVDatabase::current()->dbDailyReview().save(review, false));
        QVERIFY(QVOperation::appendOpOfDailyReview(*review, OpTypeUpdate));

        QVSyncResult result;
        QVDataCatcher::Outcome outcome;
        QVERIFY(catchReply({{"goals", json::array()},
                            {"tasks", json::array({taskWire(QStringLiteral("t1"), QStringLiteral("server"))})},
                            {"daily_reviews", json::array({{{"date", "20261214"}, {"rate", 4}, {"usn", 3}}})}},
                           result, &outcome));
        QVERIFY(!outcome.storageFailed);
        QCOMPARE(rows(QStringLiteral("select ztitle, zusn, ifnull(ztrashed, '-') from ZTASK where zuuid='t1'")),
                 QStringList{QStringLiteral("server|7|-")});
        QCOMPARE(rows(QStringLiteral("select zrate, zusn from ZDAILYREVIEW")), QStringList{QStringLiteral("4|3")});
        QCOMPARE(pending(), QStringList{QStringLiteral("240|20261214|~")});
        QVERIFY(result.tasksUpdated);
        QVERIFY(result.dailyReviewUpdated);
        QVERIFY(!result.projectsUpdated);
    }

    // A stored row against a downloaded copy of it. A copy no newer by sequence number (a page
    // fetched again, our own upload back, an older one) changes nothing, neither the row nor its
    // queued operations. A newer copy replaces the row and drops its queued operations, also a
    // copy that is our own upload whose answer was not noted; a deleted one removes the row. The
    // copy of the upload whose answer was lost (noted as awaiting it) is that answer: the row
    // keeps its fields and takes the copy's number, that operation leaves the log and the edit
    // made since stays queued. A copy that differs from what that upload set is another
    // computer's, and wins.
    void downloadedCopyAgainstStoredRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("storedUsn");
        QTest::addColumn<int>("incomingUsn");
        QTest::addColumn<bool>("incomingDeleted");
        QTest::addColumn<int>("queued");         // 0: none
        QTest::addColumn<QString>("lostAnswer");   // "": none; "echo": the copy is what it set; "other": it is not
        QTest::addColumn<QString>("expected");   // name or title, number, pending operations; "0" for no row
        for (const char *kind : {"task", "project", "review"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s: own upload back", kind) << k << 7 << 7 << false << int(OpTypeUpdate) << "" << "local|7|1";
            QTest::addRow("%s: older copy", kind) << k << 7 << 5 << false << int(OpTypeUpdate) << "" << "local|7|1";
            QTest::addRow("%s: version held, nothing queued", kind) << k << 7 << 7 << false << 0 << "" << "local|7|0";
            QTest::addRow("%s: lost update answer back", kind) << k << 7 << 8 << false << int(OpTypeUpdate) << "echo" << "later|8|1";
            QTest::addRow("%s: another computer's after the lost answer", kind)
                << k << 7 << 8 << false << int(OpTypeUpdate) << "other" << (k == QLatin1String("review") ? "server|8|2" : "server|8|0");
            QTest::addRow("%s: lost create answer back", kind) << k << 0 << 7 << false << int(OpTypeCreate) << "echo" << "later|7|1";
        }
        for (const char *kind : {"task", "project"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s: newer copy under an update", kind) << k << 7 << 8 << false << int(OpTypeUpdate) << "" << "server|8|0";
            QTest::addRow("%s: unacknowledged create back, not noted", kind) << k << 0 << 7 << false << int(OpTypeCreate) << "" << "server|7|0";
            QTest::addRow("%s: newer copy under a trash", kind) << k << 7 << 8 << false << int(OpTypeTrash) << "" << "server|8|0";
            QTest::addRow("%s: lost trash answer back", kind) << k << 7 << 8 << false << int(OpTypeTrash) << "echo" << "later|8|1";
            QTest::addRow("%s: deleted on the service", kind) << k << 7 << 8 << true << int(OpTypeUpdate) << "" << "0";
        }
    }
    void downloadedCopyAgainstStoredRow()
    {
        QFETCH(QString, kind);
        QFETCH(int, storedUsn);
        QFETCH(int, incomingUsn);
        QFETCH(bool, incomingDeleted);
        QFETCH(int, queued);
        QFETCH(QString, lostAnswer);
        QFETCH(QString, expected);
        const auto db = QVDatabase::current();
        const QVDate storedChange = QVDate::dateWithMilliSecondsTimeIntervalSince1970(1797000000123);
        QVObjectPtr local;
        std::function<bool()> store;
        std::function<bool(qint32)> append;
        std::function<QVObjectPtr()> reread = [db] { return db->dbTask().findById(QStringLiteral("x1"), QString()); };
        const char *list = "tasks";
        const char *nameKey = "title";
        if (kind == QLatin1String("task")) {
            auto task = std::make_shared<Task>();
            task->setUuid(QStringLiteral("x1"));
            task->setTitle(QStringLiteral("local"));
            local = task;
            store = [db, task] { return db->dbTask().save(task, true); };
            append = [task](qint32 type) { return QVOperation::appendOpOfTask(*task, type); };
        } else if (kind == QLatin1String("project")) {
            auto project = std::make_shared<Project>();
            project->setUuid(QStringLiteral("x1"));
            project->setTitle(QStringLiteral("local"));
            local = project;
            store = [db, project] { return db->dbProject().save(project, true); };
            append = [project](qint32 type) { return QVOperation::appendOpOfProject(*project, type); };
            reread = [db] { return db->dbProject().findById(QStringLiteral("x1")); };
            list = "projects";
            nameKey = "name";
        } else {
            auto review = std::make_shared<DailyReview>();
            review->setDate(QStringLiteral("x1"));
            review->setNotes(QStringLiteral("local"));
            local = review;
            store = [db, review] { return db->dbDailyReview().save(review, true); };
            append = [review](qint32 type) { return QVOperation::appendOpOfDailyReview(*review, type); };
            reread = [db] { return db->dbDailyReview().findByDateString(QStringLiteral("x1")); };
            list = "daily_reviews";
            nameKey = "notes";
        }
        local->setSerialNo(quint64(storedUsn));
        local->setUpdated(storedChange);
        if (queued == OpTypeTrash)
            local->setTrashed(storedChange);
        QVERIFY(store());
        if (queued != 0)
            QVERIFY(append(queued));
        const QVObjectPtr stored = reread();
        QVERIFY(stored);
        json incoming = stored->toDictionary();
        incoming["usn"] = incomingUsn;
        incoming[nameKey] = "server";
        if (incomingDeleted)
            incoming["deleted"] = storedChange.milliSecondsTimeIntervalSince1970();
        if (!lostAnswer.isEmpty()) {
            // The queued operation went out and the service applied it; an edit follows.
            const std::optional<QVOperation> sent = QVOperation::getTopOperation();
            QVERIFY(sent);
            const std::optional<QVSyncRequest> request = QVSyncRequestOf(*sent, false);
            QVERIFY(request);
            QVERIFY(QVUnansweredUpload::noteSent(*sent, *request));
            if (lostAnswer == QLatin1String("echo"))
                incoming[nameKey] = stored->toDictionary()[nameKey];
            if (auto *task = dynamic_cast<Task *>(local.get()))
                task->setTitle(QStringLiteral("later"));
            else if (auto *project = dynamic_cast<Project *>(local.get()))
                project->setTitle(QStringLiteral("later"));
            else
                static_cast<DailyReview *>(local.get())->setNotes(QStringLiteral("later"));
            QVERIFY(store());
            QVERIFY(append(OpTypeUpdate));
        }
        QVSyncResult result;
        QVDataCatcher::Outcome outcome;
        QVERIFY(catchReply({{"goals", json::array()}, {list, json::array({incoming})}}, result, &outcome));
        QVERIFY(!outcome.storageFailed);
        const QString select = kind == QLatin1String("task")      ? QStringLiteral("select ztitle, zusn from ZTASK")
                               : kind == QLatin1String("project") ? QStringLiteral("select zname, zusn from ZPROJECT")
                                                                  : QStringLiteral("select znotes, zusn from ZDAILYREVIEW");
        const QStringList row = rows(select);
        QCOMPARE(QStringList(row + QStringList{QString::number(pending().size())}).join(QLatin1Char('|')), expected);
    }

    // A store that fails keeps the object's pending operation (both are one unit) and reports a
    // storage failure, while the other objects of the page are stored (replacing a queued update,
    // which goes with it). Without pending
    // operations (as on the first download) the refused row stays as it was, or absent, all the
    // same, and the page's other rows are kept.
    void failedStoreKeepsPendingOperation_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("withPending");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::addColumn<QStringList>("pendingAfter");
        QTest::newRow("stored rows with pending operations")
            << true << true << QStringList{QStringLiteral("bad|local"), QStringLiteral("good|server")}
            << QStringList{QStringLiteral("50|bad|~")};
        QTest::newRow("stored rows without pending operations")
            << true << false << QStringList{QStringLiteral("bad|local"), QStringLiteral("good|server")}
            << QStringList();
        QTest::newRow("new rows") << false << false << QStringList{QStringLiteral("good|server")} << QStringList();
    }
    void failedStoreKeepsPendingOperation()
    {
        QFETCH(bool, stored);
        QFETCH(bool, withPending);
        QFETCH(QStringList, rowsAfter);
        QFETCH(QStringList, pendingAfter);
        for (const QString &uuid : {QStringLiteral("good"), QStringLiteral("bad")}) {
            auto task = std::make_shared<Task>();
            task->setUuid(uuid);
            task->setTitle(QStringLiteral("local"));
            if (stored)
                QVERIFY(QVDatabase::current()->dbTask().save(task, false));
            if (withPending)
                QVERIFY(QVOperation::appendOpOfTask(*task, OpTypeUpdate));
        }
        execPlain(m_path, QStringLiteral("create trigger refuse before update on ZTASK when old.zuuid='bad' "
                                         "begin select raise(abort, 'refused'); end"));
        execPlain(m_path, QStringLiteral("create trigger refuseNew before insert on ZTASK when new.zuuid='bad' "
                                         "begin select raise(abort, 'refused'); end"));
        QVSyncResult result;
        QVDataCatcher::Outcome outcome;
        catchReply({{"goals", json::array()},
                    {"tasks", json::array({taskWire(QStringLiteral("bad"), QStringLiteral("server")),
                                           taskWire(QStringLiteral("good"), QStringLiteral("server"))})}},
                   result, &outcome, !withPending);
        QVERIFY(outcome.storageFailed);
        QCOMPARE(rows(QStringLiteral("select zuuid, ztitle from ZTASK order by zuuid")), rowsAfter);
        QCOMPARE(pending(), pendingAfter);
        QVERIFY(result.tasksUpdated);
    }

    // An all-day task set in another zone is stored on its day at once, by a pull page and by the
    // download at sign-in alike; its relative reminder moves with the day, the absolute one stays.
    // The row keeps the service's updated time and number, and nothing is queued.
    void allDayDatesArriveOnTheirDays_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<bool>("fromCheckout");
        QTest::addColumn<qint64>("start");      // wire milliseconds
        QTest::addColumn<qint64>("end");        // 0: none
        QTest::addColumn<qint64>("reminder");   // a relative reminder; 0: none
        QTest::addColumn<QString>("read");      // start | deadline | reminder, as read here
        // Friday 18 December 2026 begins at 1797519600 in Tokyo, at 1797552000 in UTC; Sunday the
        // 20th at 1797724800 in UTC; 1797465600 is Thursday the 17th 09:00 in Tokyo. Wednesday
        // 1 July 2026 begins at 1782856800 in Berlin, sent as 1782860400000 with the summer hour.
        QTest::newRow("set in Tokyo, pulled in Berlin")
            << QByteArray("Europe/Berlin") << false << qint64(1797519600000) << qint64(0) << qint64(1797465600000)
            << "2026-12-18 00:00|none|2026-12-17 09:00";
        QTest::newRow("set in UTC, downloaded at sign-in in New York")
            << QByteArray("America/New_York") << true << qint64(1797552000000) << qint64(1797724800000) << qint64(0)
            << "2026-12-18 00:00|2026-12-20 00:00";
        QTest::newRow("set in Berlin in summer, pulled in Tokyo")
            << QByteArray("Asia/Tokyo") << false << qint64(1782860400000) << qint64(1782860400000) << qint64(0)
            << "2026-07-01 00:00|2026-07-01 00:00";
    }
    void allDayDatesArriveOnTheirDays()
    {
        QFETCH(QByteArray, zone);
        QFETCH(bool, fromCheckout);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(qint64, reminder);
        QFETCH(QString, read);
        QuorvaTest::setLocalTimeZone(zone);
        json wire = taskWire(QStringLiteral("t1"), QStringLiteral("Call the bank"));
        wire["all_day"] = true;
        wire["attribute"] = "plan";
        wire["updated"] = 1797400000000LL;
        wire["start_at"] = start;
        if (end)
            wire["end_at"] = end;
        if (reminder) {
            wire["reminders"] = json::array({{{"uuid", "r1"}, {"mode", "popup"}, {"view", "relative"}, {"time", reminder}, {"sent", 0}},
                                             {{"uuid", "r2"}, {"mode", "popup"}, {"view", "absolute"}, {"time", 1797470000000LL}, {"sent", 0}}});
        }
        QVSyncResult result;
        QVERIFY(catchReply({{"goals", json::array()}, {"tasks", json::array({wire})}}, result, nullptr, fromCheckout));

        const TaskPtr stored = QVDatabase::current()->dbTask().findById(QStringLiteral("t1"), QString());
        QVERIFY(stored);
        const auto shown = [](const QVDate &date) {
            return date.isValid() ? date.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("none");
        };
        QStringList values{shown(stored->startAt()), shown(stored->endAt())};
        stored->loadDetail();
        QVDate absolute;
        for (const ReminderPtr &each : stored->reminders()) {
            if (each->isRelative())
                values << shown(each->time());
            else
                absolute = each->time();
        }
        const QStringList rest = rows(QStringLiteral("select zusn, zupdated from ZTASK where zuuid='t1'"));
        QuorvaTest::setLocalTimeZone("UTC");
        QCOMPARE(values.join(QLatin1Char('|')), read);
        if (reminder)
            QCOMPARE(absolute.milliSecondsTimeIntervalSince1970(), 1797470000000LL);
        QCOMPARE(rest, QStringList{QStringLiteral("7|1797400000.0")});
        QCOMPARE(pending(), QStringList());
    }

    // A project postponed in Tokyo to Friday the 18th, due Sunday the 20th (midnights 1797519600
    // and 1797692400 there), pulled in Berlin: on those days, nothing else touched.
    void projectDatesArriveOnTheirDays()
    {
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        const json wire = {{"uuid", "p1"},           {"name", "Move house"},         {"usn", 7},
                           {"status", "inactive"},   {"updated", 1797400000000LL},   {"start_at", 1797519600000LL},
                           {"end_at", 1797692400000LL}};
        QVSyncResult result;
        QVERIFY(catchReply({{"goals", json::array()}, {"projects", json::array({wire})}}, result));
        const ProjectPtr stored = QVDatabase::current()->dbProject().findById(QStringLiteral("p1"));
        QVERIFY(stored);
        const QString read = stored->startAt().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char('|')
                             + stored->endAt().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QStringList rest = rows(QStringLiteral("select ZSTATUS, zusn, zupdated from ZPROJECT where zuuid='p1'"));
        QuorvaTest::setLocalTimeZone("UTC");
        QCOMPARE(read, QStringLiteral("2026-12-18 00:00|2026-12-20 00:00"));
        QCOMPARE(rest, QStringList{QStringLiteral("inactive|7|1797400000.0")});
        QCOMPARE(pending(), QStringList());
    }

    void deletedTasks_data()
    {
        QTest::addColumn<QString>("repeatNo");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::newRow("the task itself is removed") << QString() << QStringList();
        QTest::newRow("a dated instance stays with its deletion")
            << QStringLiteral("20261214") << QStringList{QStringLiteral("20261214|1")};
    }
    void deletedTasks()
    {
        QFETCH(QString, repeatNo);
        QFETCH(QStringList, rowsAfter);
        auto task = std::make_shared<Task>();
        task->setUuid(QStringLiteral("t1"));
        task->setRepeatNo(repeatNo);
        task->setTitle(QStringLiteral("local"));
        QVERIFY(QVDatabase::current()->dbTask().save(task, false));
        json wire = taskWire(QStringLiteral("t1"), QStringLiteral("gone"));
        wire["deleted"] = 1765700000000LL;
        if (!repeatNo.isEmpty())
            wire["repeat_no"] = repeatNo.toStdString();
        QVSyncResult result;
        QVERIFY(catchReply({{"goals", json::array()}, {"tasks", json::array({wire})}}, result));
        QCOMPARE(rows(QStringLiteral("select ifnull(zrepeatno, ''), zdeleted is not null from ZTASK where zuuid='t1'")),
                 rowsAfter);
        QVERIFY(result.tasksUpdated);
    }

    // Whatever the server sends, the applier neither crashes nor stores a half object: lists of
    // the wrong type count as missing, unreadable elements are skipped, wrong field types read as
    // missing values.
    void hostileLists_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("tasks");
        QTest::newRow("goals missing") << QByteArray(R"({"tasks":[{"uuid":"a","title":"A"}]})") << false
                                       << QStringList{QStringLiteral("a|A")};
        QTest::newRow("goals not a list") << QByteArray(R"({"goals":{"uuid":"g"},"tasks":[{"uuid":"a","title":"A"}]})")
                                          << false << QStringList{QStringLiteral("a|A")};
        QTest::newRow("lists of the wrong type")
            << QByteArray(R"({"goals":[],"tasks":"a","projects":7,"tags":null,"contacts":{"x":1},"notices":true})")
            << true << QStringList();
        QTest::newRow("elements that are no objects")
            << QByteArray(R"({"goals":[1,"x",null,[],{}],"tasks":[3,[{"uuid":"a"}],{"uuid":"b","title":"B"}]})")
            << true << QStringList{QStringLiteral("b|B")};
        QTest::newRow("every field of the wrong type")
            << QByteArray(R"({"goals":[],"tasks":[{"uuid":5,"title":"T"},{"uuid":"c","title":[1],"deleted":"x",)"
                          R"("repeat_no":{},"usn":"9","start_at":"soon","priority":"high","pos":[],"tags":7,)"
                          R"("repeat_rule":3,"reminders":"r","project":1.5,"context":false,"all_day":"yes"}]})")
            << true << QStringList{QStringLiteral("c|")};
        QTest::newRow("a huge number and a negative usn")
            << QByteArray(R"({"goals":[],"tasks":[{"uuid":"d","title":"D","usn":-4,"pos":1e300,"estimated_time":-1}]})")
            << true << QStringList{QStringLiteral("d|D")};
    }
    void hostileLists()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QStringList, tasks);
        const json parsed = json::parse(reply.toStdString());
        QVSyncResult result;
        QVDataCatcher::Outcome outcome;
        QCOMPARE(catchReply(parsed, result, &outcome), ok);
        QVERIFY(!outcome.storageFailed);
        QCOMPARE(rows(QStringLiteral("select zuuid, ifnull(ztitle, '') from ZTASK order by zuuid")), tasks);
    }

    void absentReplyChangesNothing()
    {
        QVSyncResult result;
        result.tagsUpdated = true;
        QVERIFY(!QVDataCatcher::sharedInstance().catchMixedObjects(nullptr, result, false));
        QVERIFY(result.tagsUpdated);
        QVERIFY(!result.tasksUpdated);
    }

    // Reminder and activation notices are acted on, not kept, yet count as applied.
    void skippedNoticeTypes()
    {
        const json notices = json::array({{{"uuid", "n1"}, {"notice_type", "REMINDER"}},
                                          {{"uuid", "n2"}, {"notice_type", "AUTO_ACTIVATE_PROJECT"}},
                                          {{"uuid", "n3"}, {"notice_type", "ACTIVATE_BY_TASK"}},
                                          {{"uuid", "n4"}, {"notice_type", "SYSTEM"}}});
        QVSyncResult result;
        QVERIFY(catchReply({{"goals", json::array()}, {"notices", notices}}, result));
        QCOMPARE(rows(QStringLiteral("select zuuid from ZNOTICE")), QStringList{QStringLiteral("n4")});
        QVERIFY(result.noticesUpdated);
    }

    // A stored contact queues one download of its avatar, however often it comes; one without a
    // user id queues none; a deleted one loses its stored avatar.
    void contactAvatars()
    {
        // The same contacts twice, the second time as newer versions.
        const auto contacts = [](int usn) {
            return json::array({{{"uuid", "c1"}, {"user_id", "u1"}, {"avatar_id", "img"}, {"usn", usn}},
                                {{"uuid", "c2"}, {"avatar_id", "img2"}, {"usn", usn + 1}}});
        };
        QVSyncResult result;
        QVERIFY(catchReply({{"goals", json::array()}, {"contacts", contacts(3)}}, result));
        QVERIFY(catchReply({{"goals", json::array()}, {"contacts", contacts(5)}}, result));
        QCOMPARE(pending(), QStringList{QStringLiteral("300|u1|img")});
        QVERIFY(logLines().join('\n').contains(QStringLiteral("Contact without uuid")));

        execPlain(m_path, QStringLiteral("insert into ZUSERAVATARS (ZUSER_ID, ZIMAGEID) values ('u1', 'img')"));
        const json deleted = json::array({{{"uuid", "c1"}, {"user_id", "u1"}, {"deleted", 1}, {"usn", 7}}});
        QVERIFY(catchReply({{"goals", json::array()}, {"contacts", deleted}}, result));
        QCOMPARE(rows(QStringLiteral("select count(*) from ZUSERAVATARS where zuser_id='u1'")), QStringList{"0"});
        QCOMPARE(pending(), QStringList());
        QCOMPARE(rows(QStringLiteral("select zuuid from ZCONTACT")), QStringList{QStringLiteral("c2")});
    }

    // A downloaded sound goes into the note's own row; no second row appears.
    void downloadedAudioFillsItsNote()
    {
        auto audio = std::make_shared<Audio>();
        audio->setUuid(QStringLiteral("a1"));
        QVERIFY(QVDatabase::current()->dbAudio().save(audio, false));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("quorva_audio_temp.aud"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("RIFFsound");
        out.close();
        QVDataCatcher::sharedInstance().onDownloadAudio(QStringLiteral("a1"), file);
        QCOMPARE(rows(QStringLiteral("select zuuid, length(zaudio) from ZAUDIO")), QStringList{QStringLiteral("a1|9")});
    }
};

QUORVA_TEST_MAIN(TestQVDataCatcher)
#include "tst_QVDataCatcher.moc"
