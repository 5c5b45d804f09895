#include "QuorvaTest.h"

#include "Notice.h"
#include "QVDatabase.h"
#include "QVTypeChecked.h"
#include "SQLiteManager.h"

#include <QDir>
#include <QUuid>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

Q_DECLARE_METATYPE(NoticePtr)

namespace {

const QVDate kCreated = QVDate::fromTimeIntervalSince1970(1782907200.0);
const QVDate kRead = QVDate::fromTimeIntervalSince1970(1782910800.5);

NoticePtr notice(const QString &uuid, const QString &type)
{
    auto n = std::make_shared<Notice>();
    n->setUuid(uuid);
    n->setType(type);
    return n;
}

// A fresh user database made current, with the rows the display fields are looked up from.
void openDatabaseWithRows(const QStringList &statements)
{
    const QString folder =
        QDir(QuorvaTest::homeDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    QVERIFY(InitDB());
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    QVERIFY(db);
    for (const QString &sql : statements)
        db->exec(sql.toStdString());
}

} // namespace

class TestNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }

    // Without a database nothing is looked up: what was sent comes back.
    void wireRoundTrip_data()
    {
        QTest::addColumn<NoticePtr>("notice");
        NoticePtr full = notice(QStringLiteral("N-1"), QStringLiteral("INVITE"));
        full->setSerialNo(std::numeric_limits<quint64>::max());
        full->setCreated(kCreated);
        full->setUpdated(kRead);
        full->setDeleted(kRead);
        full->setRead(kRead);
        full->setForcePopup(true);
        full->setResult(QStringLiteral("PASS"));
        full->setSenderId(QStringLiteral("U-1"));
        full->setSenderMail(QStringLiteral("ann@example.org"));
        full->setSenderNickname(QStringLiteral("Ann"));
        full->setTargetId(QStringLiteral("T-1"));
        full->setTaskRepeatno(QStringLiteral("20260701"));
        full->setCommentId(QStringLiteral("C-1"));
        full->setTitle(QStringLiteral("Invitation"));
        full->setBody(QStringLiteral("Ann invites you"));
        QTest::newRow("every field") << full;
        QTest::newRow("nothing set") << std::make_shared<Notice>();
        NoticePtr odd = notice(QStringLiteral("N'2\";--"), QStringLiteral("SYSTEM"));
        odd->setTitle(QStringLiteral("O'Brien \"quoted\"; drop table znotice;--"));
        odd->setBody(QStringLiteral("日本語 😀 Zoë\n\tline two"));
        odd->setSenderNickname(QStringLiteral("Zoë"));
        QTest::newRow("quotes, ;-- and Unicode") << odd;
    }

    void wireRoundTrip()
    {
        QFETCH(NoticePtr, notice);
        const json dict = notice->toDictionary();
        const NoticePtr back = Notice::fromDictionary(dict);
        QVERIFY(back);
        QVERIFY(back->isNotice());
        QCOMPARE(back->uuid(), notice->uuid());
        QCOMPARE(back->serialNo(), notice->serialNo());
        QCOMPARE(back->created(), notice->created());
        QCOMPARE(back->updated(), notice->updated());
        QCOMPARE(back->deleted(), notice->deleted());
        QCOMPARE(back->read(), notice->read());
        QCOMPARE(back->forcePopup(), notice->forcePopup());
        QCOMPARE(back->result(), notice->result());
        QCOMPARE(back->senderId(), notice->senderId());
        QCOMPARE(back->senderMail(), notice->senderMail());
        QCOMPARE(back->senderNickname(), notice->senderNickname());
        QCOMPARE(back->targetId(), notice->targetId());
        QCOMPARE(back->taskRepeatno(), notice->taskRepeatno());
        QCOMPARE(back->commentId(), notice->commentId());
        QCOMPARE(back->title(), notice->title());
        QCOMPARE(back->body(), notice->body());
        QCOMPARE(back->type(), notice->type());
        QCOMPARE(back->toDictionary(), dict);
        QCOMPARE(json::parse(notice->description().toStdString()), dict);
        // Display fields and the popped-up flag never travel.
        for (const char *key : {"poppedup", "body_title", "body_section", "body_contents"})
            QVERIFY(!dict.contains(key));
    }

    void wireReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("forcePopup");
        QTest::newRow("force_popup missing") << R"({"uuid": "N"})" << false;
        QTest::newRow("force_popup 1") << R"({"uuid": "N", "force_popup": 1})" << true;
        QTest::newRow("force_popup 0") << R"({"uuid": "N", "force_popup": 0})" << false;
        QTest::newRow("force_popup true") << R"({"uuid": "N", "force_popup": true})" << true;
        QTest::newRow("force_popup 0.5 (integer 0)") << R"({"uuid": "N", "force_popup": 0.5})" << false;
        QTest::newRow("force_popup 2^32") << R"({"uuid": "N", "force_popup": 4294967296})" << true;
        QTest::newRow("force_popup text") << R"({"uuid": "N", "force_popup": "1"})" << false;
    }

    void wireReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, forcePopup);
        const NoticePtr n = Notice::fromDictionary(json::parse(text.toStdString()));
        QVERIFY(n);
        QCOMPARE(n->forcePopup(), forcePopup);
        const json dict = n->toDictionary();
        QVERIFY(dict.at("force_popup").is_boolean());
        QCOMPARE(dict.at("force_popup").get<bool>(), forcePopup);
        // Unread: "read" goes out as 0; unset texts as null.
        QCOMPARE(dict.at("read"), json(0));
        QVERIFY(dict.at("result").is_null());
        QVERIFY(dict.at("notice_type").is_null());
    }

    void missingOrEmptyDictionaryGivesNothing()
    {
        QVERIFY(!Notice::fromDictionary(json()));
        QVERIFY(!Notice::fromDictionary(json::object()));
        QVERIFY(!Notice::fromDictionary(json::array({1})));
        QVERIFY(notice(QStringLiteral("N"), QStringLiteral("AD"))->isType(QStringLiteral("AD")));
        QVERIFY(!notice(QStringLiteral("N"), QStringLiteral("AD"))->isType(QStringLiteral("ad")));
    }

    // The sender and the display fields come from the stored contact, task, project and comment.
    void displayFieldsFromTheStore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bodyTitle");     // "<null>" for none
        QTest::addColumn<QString>("bodySection");
        QTest::addColumn<QStringList>("bodyContents");
        QTest::addColumn<QString>("senderMail");
        QTest::addColumn<QString>("senderNickname");

        const QString none = QStringLiteral("<null>");
        QTest::newRow("SYSTEM shows title and body")
            << R"({"uuid": "N", "notice_type": "SYSTEM", "title": "Maintenance", "body": "Tonight 'late'"})"
            << "Maintenance" << "Tonight 'late'" << QStringList() << none << none;
        QTest::newRow("FORWARD of a stored task, sender completed from the contact")
            << R"({"uuid": "N", "notice_type": "FORWARD", "target_id": "T-1", "sender": "U-1"})"
            << "Call O'Brien" << "" << QStringList() << "ann@example.org" << "Ann 😀";
        QTest::newRow("FORWARD of a stored instance")
            << R"({"uuid": "N", "notice_type": "FORWARD", "target_id": "T-1", "repeat_no": "20261024"})"
            << "Call O'Brien today" << "" << QStringList() << none << none;
        QTest::newRow("FORWARD of a task not yet stored, unknown sender")
            << R"({"uuid": "N", "notice_type": "FORWARD", "target_id": "T-9", "sender": "U-9"})"
            << none << "" << QStringList() << none << none;
        QTest::newRow("sender e-mail and nickname sent are kept")
            << R"({"uuid": "N", "notice_type": "ACCEPT", "sender": "U-1", "sender_email": "x@example.org",
                   "sender_nickname": "X"})"
            << "" << "" << QStringList() << "x@example.org" << "X";
        QTest::newRow("NEW_COMMENT: task title and comment")
            << R"({"uuid": "N", "notice_type": "NEW_COMMENT", "target_id": "T-1", "comment": "C-1"})"
            << "Call O'Brien" << "Done; --really" << QStringList() << none << none;
        QTest::newRow("NEW_COMMENT of a missing comment")
            << R"({"uuid": "N", "notice_type": "NEW_COMMENT", "target_id": "T-1", "comment": "C-9"})"
            << "Call O'Brien" << none << QStringList() << none << none;
        QTest::newRow("ACTIVATE_BY_TASK: project name and today's open tasks")
            << R"({"uuid": "N", "notice_type": "ACTIVATE_BY_TASK", "target_id": "P-1"})"
            << "Garden" << "" << QStringList{"Dig", "Plant"} << none << none;
        QTest::newRow("AUTO_ACTIVATE_PROJECT of a missing project")
            << R"({"uuid": "N", "notice_type": "AUTO_ACTIVATE_PROJECT", "target_id": "P-9"})"
            << none << "" << QStringList() << none << none;
        QTest::newRow("INVITE") << R"({"uuid": "N", "notice_type": "INVITE", "target_id": "T-1"})"
                                << "" << "" << QStringList() << none << none;
    }

    void displayFieldsFromTheStore()
    {
        QFETCH(QString, text);
        QFETCH(QString, bodyTitle);
        QFETCH(QString, bodySection);
        QFETCH(QStringList, bodyContents);
        QFETCH(QString, senderMail);
        QFETCH(QString, senderNickname);

        QVDate::setFixedNow(QVDate::dateInitWithYear(2026, 10, 24, 9, 0));
        const double today = QVDate::dateInitWithYear(2026, 10, 24, 8, 0).timeIntervalSince1970();
        const double tomorrow = QVDate::dateInitWithYear(2026, 10, 25, 8, 0).timeIntervalSince1970();
        openDatabaseWithRows({
            "insert into zcontact (zuuid, zuser_id, zname, zemail) values ('K-1', 'U-1', 'Ann 😀', 'ann@example.org')",
            "insert into ztask (zuuid, ztitle, zattribute, zpos) values ('T-1', 'Call O''Brien', 'next', 1)",
            "insert into ztask (zuuid, zrepeatno, ztitle, zattribute, zpos) "
            "values ('T-1', '20261024', 'Call O''Brien today', 'plan', 2)",
            "insert into ztaskcomment (zuuid, ztask_id, zcontent) values ('C-1', 'T-1', 'Done; --really')",
            "insert into zproject (zuuid, zname) values ('P-1', 'Garden')",
            QStringLiteral("insert into ztask (zuuid, ztitle, zattribute, zproject_id, zstartat, zpos) values "
                           "('P1-a', 'Dig', 'plan', 'P-1', %1, 3), ('P1-b', 'Plant', 'plan', 'P-1', %1, 4), "
                           "('P1-c', 'Water', 'plan', 'P-1', %2, 5), ('P2-a', 'Other', 'plan', 'P-2', %1, 6)")
                .arg(today, 0, 'f')
                .arg(tomorrow, 0, 'f'),
            QStringLiteral("insert into ztask (zuuid, ztitle, zattribute, zproject_id, zstartat, zcompleted, zpos) "
                           "values ('P1-d', 'Done', 'plan', 'P-1', %1, %1, 7)")
                .arg(today, 0, 'f'),
        });

        const NoticePtr n = Notice::fromDictionary(json::parse(text.toStdString()));
        QVERIFY(n);
        const auto shown = [](const QString &value) { return value.isNull() ? QStringLiteral("<null>") : value; };
        QCOMPARE(shown(n->bodyTitle()), bodyTitle);
        QCOMPARE(shown(n->bodySection()), bodySection);
        QVERIFY(n->bodyContents().has_value());
        QStringList contents = *n->bodyContents();
        contents.sort();
        QCOMPARE(contents, bodyContents);
        QCOMPARE(shown(n->senderMail()), senderMail);
        QCOMPARE(shown(n->senderNickname()), senderNickname);
        QVDate::setFixedNow(QVDate());
    }

    void senderLookups()
    {
        openDatabaseWithRows(
            {"insert into zcontact (zuuid, zuser_id, zname, zemail) values ('K-1', 'U-1', 'Ann', 'ann@example.org')",
             "insert into zcontact (zuuid, zuser_id, zname, zemail, zdeleted) values ('K-2', 'U-2', 'Gone', 'g@x', 1)"});
        QCOMPARE(Notice::senderNickname(QStringLiteral("U-1")), QStringLiteral("Ann"));
        QCOMPARE(Notice::senderEmail(QStringLiteral("U-1")), QStringLiteral("ann@example.org"));
        QVERIFY(Notice::senderNickname(QStringLiteral("U-2")).isNull());
        QVERIFY(Notice::senderEmail(QStringLiteral("U' or 1=1;--")).isNull());
        QVERIFY(!Notice::senderNickname(QString()).isNull());
        QVERIFY(Notice::senderNickname(QString()).isEmpty());
    }
};

QUORVA_TEST_MAIN(TestNotice)
#include "tst_Notice.moc"
