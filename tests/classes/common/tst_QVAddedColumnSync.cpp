// A store of a version whose task and project tables lacked the "zmedias" column (and whose
// operation log lacked its token), against the local sync service: the opening adds the column,
// empty in the rows already stored, while the service holds media links for them. The shell's
// answer to that notice (the change broadcast queues the find operations and a download of the
// account) brings the links into the store, and an edit of such a row, queued before the opening,
// before the first pass after it or after that pass, uploads them again instead of removing them
// from the service; a link the user adds before they arrive joins them. So it goes too when the
// find is refused or answered by something else than its answer (the pull from the start brings
// the links), when its answer cannot be stored once, and for a link stored by the version that
// added the column but did not mark the rows yet. An account setting changed after the opening
// stays over the downloaded account, and the settings the download brings are announced.

#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "Project.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVChangeBroadcast.h"
#include "QVEntityListConversion.h"
#include "QVNotificationCenter.h"
#include "QVOperation.h"
#include "QVPropertyList.h"
#include "QVSyncOperationUploader.h"
#include "QVSyncResult.h"
#include "QVSynchronizer.h"
#include "QVUserAccount.h"
#include "Task.h"

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using namespace LocalServiceTest;
using nlohmann::json;

namespace {

json link(const char *uuid)
{
    return {{"uuid", uuid}, {"title", "Minutes"}, {"type", "evernote"}, {"url", std::string("https://notes.example.org/") + uuid}};
}
const json kMedias = json::array({link("m-1")});

// Each kind as the service and the store name it.
struct Kind
{
    QString served;     // the service's kind
    QString table;      // the store's table
    const char *name;   // the wire key of its title
};
const Kind kTask{QStringLiteral("tasks"), QStringLiteral("ZTASK"), "title"};
const Kind kProject{QStringLiteral("projects"), QStringLiteral("ZPROJECT"), "name"};

} // namespace

class TestQVAddedColumnSync : public QObject
{
    Q_OBJECT

    LocalService m_service;
    QString m_path;
    QString m_accountId;

    QStringList rows(const QString &sql) const { return queryPlain(m_path, sql); }
    // The store's media links of the object as compact JSON text; "null" for a NULL column.
    QString storedMedias(const Kind &kind, const QString &uuid) const
    {
        const QStringList found = rows(QStringLiteral("select ifnull(zmedias, 'null') from %1 where zuuid = '%2'")
                                           .arg(kind.table, uuid));
        if (found.size() != 1)
            return QStringLiteral("%1 rows").arg(found.size());
        return QString::fromStdString(json::parse(found.first().toStdString(), nullptr, false).dump());
    }
    // A field of the service's object as compact JSON text.
    QString served(const Kind &kind, const QString &uuid, const char *field)
    {
        return QString::fromStdString(servedField(m_service, m_accountId, kind.served, uuid, field).dump());
    }
    // The store closed, changed by `statements` as another version leaves it, and opened again as
    // the program opens it: the change broadcast hears the columns added.
    void reopenAfter(const QStringList &statements)
    {
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        for (const QString &statement : statements)
            execPlain(m_path, statement);
        QVChangeBroadcast broadcast;
        QVERIFY(InitDB());
        QVERIFY(SQLiteManager::sharedInstance().db());
        QVPropertyList::sharedInstanceReset();
    }
    // A version without the links column: the column (and its mark) gone from both tables and the
    // token from the operation log, the rows (and the cursor) kept. The version that added the
    // column but did not mark the rows yet: the marks gone.
    static QStringList withoutColumns(bool links)
    {
        QStringList statements;
        for (const QString &table : {kTask.table, kProject.table}) {
            if (links)
                statements << QStringLiteral("alter table %1 drop column zmedias").arg(table);
            statements << QStringLiteral("alter table %1 drop column zmedias_unreceived").arg(table);
        }
        if (links)
            statements << QStringLiteral("alter table ZOperationLogs drop column ZTOKEN");
        return statements;
    }
    // The user's edit of the stored object: a new title, and the link `added` when given.
    void edit(bool isTask, const QString &uuid, const QString &title, const json &added)
    {
        const auto db = QVDatabase::current();
        const auto withLink = [&added](QList<MediaPtr> medias) {
            if (!added.is_null())
                medias << mediasFromJsonString(QString::fromStdString(json::array({added}).dump()));
            return medias;
        };
        if (isTask) {
            const TaskPtr task = db->dbTask().findById(uuid, QString());
            QVERIFY(task);
            task->setTitle(title);
            task->setMedias(withLink(task->medias()));
            QVERIFY(QVBizTask::sharedInstance().save(task));
        } else {
            const ProjectPtr project = db->dbProject().findById(uuid);
            QVERIFY(project);
            project->setTitle(title);
            project->setMedias(withLink(project->medias()));
            QVERIFY(QVBizProject::sharedInstance().saveProject(project));
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    void init()
    {
        resetClientState();
        m_service.service().clearForced();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        QVPropertyList::sharedInstanceReset();
        m_accountId = signInNewAccount(m_service);
        QVERIFY(!m_accountId.isEmpty());
    }

    void cleanup() { QVDatabase::replaceCurrent(nullptr); }

    void editOfARowStoredWithoutTheColumn_data()
    {
        QTest::addColumn<bool>("isTask");
        QTest::addColumn<QString>("when");   // the edit: "offline" (queued before the opening), "first" or
                                             // "after" (before or after the first pass after the opening),
                                             // "unmarked" (by the version that added the column without marks)
        QTest::addColumn<bool>("addsLink");  // the edit adds the link "m-2" instead of a new title
        QTest::addColumn<QString>("answer"); // the find's first answer when not the service's own:
                                             // "404", "400", "not JSON", "no data", "not stored"
        QTest::addColumn<bool>("nickname");  // the user also changes the account's nickname after the opening
        QTest::addColumn<bool>("weekStart"); // the service holds a week start the store's account lacks
        QTest::addColumn<bool>("elsewhere"); // and another computer has switched the account to 12-hour times
        for (const bool isTask : {true, false}) {
            const char *kind = isTask ? "task" : "project";
            QTest::addRow("%s, edit queued before the opening", kind) << isTask << QStringLiteral("offline") << false << QString() << false << false << false;
            QTest::addRow("%s, edit then pass", kind) << isTask << QStringLiteral("first") << false << QString() << false << false << false;
            QTest::addRow("%s, pass then edit", kind) << isTask << QStringLiteral("after") << false << QString() << false << false << false;
            for (const char *refusal : {"404", "400"})
                QTest::addRow("%s, find refused %s", kind, refusal) << isTask << QStringLiteral("first") << false << QString::fromLatin1(refusal) << false << false << false;
            QTest::addRow("%s, answer not stored once", kind) << isTask << QStringLiteral("first") << false << QStringLiteral("not stored") << false << false << false;
        }
        QTest::newRow("task, link added then pass") << true << QStringLiteral("first") << true << QString() << false << false << false;
        QTest::newRow("task, find answered by a page not JSON") << true << QStringLiteral("first") << false << QStringLiteral("not JSON") << false << false << false;
        QTest::newRow("task, find answered by a code without data") << true << QStringLiteral("first") << false << QStringLiteral("no data") << false << false << false;
        QTest::newRow("task, link stored by the version before the marks") << true << QStringLiteral("unmarked") << true << QString() << false << false << false;
        QTest::newRow("task, nickname changed after the opening") << true << QStringLiteral("first") << false << QString() << true << false << false;
        QTest::newRow("task, account setting the older version did not keep") << true << QStringLiteral("first") << false << QString() << false << true << false;
        QTest::newRow("task, nickname changed after the opening, times changed elsewhere")
            << true << QStringLiteral("first") << false << QString() << true << false << true;
    }

    void editOfARowStoredWithoutTheColumn()
    {
        QFETCH(bool, isTask);
        QFETCH(QString, when);
        QFETCH(bool, addsLink);
        QFETCH(QString, answer);
        QFETCH(bool, nickname);
        QFETCH(bool, weekStart);
        QFETCH(bool, elsewhere);
        const Kind &kind = isTask ? kTask : kProject;
        const QString uuid = QStringLiteral("linked-1");
        m_service.store().addObjects(m_accountId, kind.served,
                                     {json{{"uuid", uuid.toStdString()}, {kind.name, "Budget"}, {"medias", kMedias}}});
        // The account as a sign-in leaves it.
        const QString email = QVUserAccount::currentAccount().email();
        QVERIFY(QVUserAccount::currentAccount().updateWithDictionary(m_service.store().account(email)->profile));
        QVERIFY(QVUserAccount::currentAccount().save());
        const QString expectedNickname = nickname ? QStringLiteral("Nick") : QVUserAccount::currentAccount().nickname();
        QVSynchronizer sync;
        sync.setUploader(std::make_shared<QVSyncOperationUploader>());
        QCOMPARE(runPass(sync), 200);
        const QString title = addsLink ? QStringLiteral("Budget") : QStringLiteral("Budget 2027");
        const json added = addsLink ? link("m-2") : json();
        if (when == QLatin1String("offline"))
            edit(isTask, uuid, title, added);
        if (weekStart) {
            // Held by the service under the number the pass has brought: no pull brings it again.
            std::optional<SyncServiceStore::Account> held = m_service.store().account(email);
            held->profile["week_start"] = "sun";
            m_service.store().saveProfile(*held);
        }
        reopenAfter(withoutColumns(true));
        QCOMPARE(storedMedias(kind, uuid), QStringLiteral("null"));
        // What the account held each time its settings were announced after the opening: the
        // prompts, lists and panes follow from that notice.
        QStringList announced;
        QObject listener;
        connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, &listener,
                [&announced](const QString &name, const QVariantMap &) {
                    if (name == QVNotificationNameAccountSettingsDidChange)
                        announced << QVUserAccount::currentAccount().weekStart();
                });
        if (when == QLatin1String("unmarked")) {
            edit(isTask, uuid, title, added);
            reopenAfter(withoutColumns(false));
        }

        if (when == QLatin1String("first"))
            edit(isTask, uuid, title, added);
        if (nickname) {
            QVUserAccount &account = QVUserAccount::currentAccount();
            account.setNickname(QStringLiteral("Nick"));
            QVERIFY(account.save());
            QVERIFY(QVOperation::appendOpOfUpdateAccount());
        }
        if (elsewhere) {
            std::optional<SyncServiceStore::Account> changed = m_service.store().account(email);
            changed->profile["time_format"] = 12;
            QVERIFY(m_service.store().saveProfileWithNextUsn(*changed) > 0);
        }
        const QString find = QStringLiteral("/api/4/%1/find").arg(kind.served);
        if (answer == QLatin1String("not JSON"))
            m_service.service().respond(find, {200, "<html><body>Sign in to the network</body></html>", "text/html"}, {}, 1);
        else if (answer == QLatin1String("no data"))
            m_service.service().force(find, 200, QStringLiteral("E500"), 1);
        else if (answer == QLatin1String("404") || answer == QLatin1String("400"))
            m_service.service().force(find, answer.toInt(), QStringLiteral("E%1").arg(answer), 1);
        else if (answer == QLatin1String("not stored"))
            execPlain(m_path, QStringLiteral("create trigger disk_full before update of zmedias on %1 "
                                             "begin select raise(abort, 'disk full'); end").arg(kind.table));
        QCOMPARE(runPass(sync), answer == QLatin1String("not stored") ? QVSyncStatusStoreFailed : 200);
        if (answer == QLatin1String("not stored")) {
            execPlain(m_path, QStringLiteral("drop trigger disk_full"));
            QCOMPARE(runPass(sync), 200);
        }
        if (when == QLatin1String("after")) {
            QCOMPARE(storedMedias(kind, uuid), QString::fromStdString(kMedias.dump()));
            edit(isTask, uuid, title, added);
        }
        QCOMPARE(runPass(sync), 200);

        json medias = kMedias;
        if (addsLink)
            medias.push_back(added);
        QCOMPARE(rows(QStringLiteral("select zitemtype, zoptype from ZOperationLogs")), QStringList());
        QCOMPARE(served(kind, uuid, kind.name), QString::fromStdString(json(title.toStdString()).dump()));
        QCOMPARE(served(kind, uuid, "medias"), QString::fromStdString(medias.dump()));
        QCOMPARE(storedMedias(kind, uuid), QString::fromStdString(medias.dump()));
        QCOMPARE(rows(QStringLiteral("select count(*) from %1 where zmedias_unreceived is not null").arg(kind.table)),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(QString::fromStdString(m_service.store().account(email)->profile.value("nickname", std::string())),
                 expectedNickname);
        // The account as the program reads it at its next start.
        QVUserAccount::resetCurrentAccount();
        QVPropertyList::sharedInstanceReset();
        QVERIFY(QVUserAccount::currentAccount().load());
        QCOMPARE(QVUserAccount::currentAccount().nickname(), expectedNickname);
        if (weekStart) {
            QCOMPARE(QVUserAccount::currentAccount().weekStart(), QStringLiteral("sun"));
            QVERIFY2(announced.contains(QStringLiteral("sun")), qPrintable(announced.join(QLatin1Char(','))));
        }
        const qint64 timeFormat = elsewhere ? 12 : 24;
        QCOMPARE(qint64(m_service.store().account(email)->profile.value("time_format", std::int64_t(24))), timeFormat);
        QCOMPARE(QVUserAccount::currentAccount().timeFormat(), timeFormat);
    }
};

QUORVA_TEST_MAIN(TestQVAddedColumnSync)
#include "tst_QVAddedColumnSync.moc"
