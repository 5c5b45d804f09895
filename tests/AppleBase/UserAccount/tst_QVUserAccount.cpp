/*
 * Takes the account through its life: reading the service's JSON, writing the request body and the
 * file form, saving to account.xml and the keychain, signing in and out, announcing changes and
 * wiping local data. The account, keychain, property list stores, user defaults and notification
 * center are reached through process-wide instances, so init() installs an empty keychain and a
 * temporary user folder before a test, and cleanup() takes back what would leak into the next.
 * Many tests load the full service record, change one thing and then look at the account, log,
 * files or keychain reads. File names such as account.xml are relative to the current directory.
 */
#include "QuorvaTest.h"
#include "QuorvaTestFiles.h"

#include "QVKeychainMemory.h"
#include "QVKeys.h"
#include "QVLog.h"
#include "QVNotificationCenter.h"
#include "QVPropertyList.h"
#include "QVTypeChecked.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"
#include "SQLiteManager.h"
#include "UserFolderTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>
#include <utility>

#include <nlohmann/json.hpp>

using nlohmann::json;
using UserFolderTest::LogMark;
using UserFolderTest::logPath;
using UserFolderTest::readAll;

namespace {

// The secrets are distinctive texts so that a plain search of the log or of account.xml finds them
// if they were ever written there.
const QString kPassword = QStringLiteral("Pa55-word-never-logged");
// This and the calendar token must stay equal to the texts inside serviceRecord(); otherwise the
// searches for them would pass without looking for the right thing.
const QString kServerToken = QStringLiteral("server-token-never-logged");
const QString kCalendarToken = QStringLiteral("calendar-token-never-logged");

// A full record as the service sends it.
json serviceRecord()
{
    // The values are chosen to expose lossy reading. The usn is above 2^63 and would become 2^64
    // if it passed through a double, two of the dates have odd milliseconds (123 and 456), deleted
    // is 0 for no date, and flags come both as 1 and as true.
    return json::parse(R"({
        "usn": 18446744073709551000, "uuid": "u-1", "email": "user@example.com",
        "account": "acct", "nickname": "Nick", "gender": "female", "avatar_id": "av1",
        "birthday": 631152000000, "created": 1500000000123, "updated": 1700000000456, "deleted": 0,
        "email_to_task_address": "in@example.com", "language": "en", "timezone": "(GMT+01:00) Berlin",
        "offset": 1.0, "raw_offset": 1.5, "emailVerified": true,
        "google_calendar": {"token": "calendar-token-never-logged", "calendar": "cal-1"},
        "quorvaToken": "server-token-never-logged", "provider": "google",
        "remind_email": "r@example.com", "remind_email_status": "verified",
        "week_start": "Monday", "time_format": 12, "date_format": "dd/mm/yyyy",
        "daily_planning_times": ["08:00","08:00","08:00","08:00","08:00","09:00","09:00"],
        "daily_review_times": ["18:00","18:00","18:00","18:00","18:00","19:00","19:00"],
        "weekly_review_time": "17:00", "weekly_review_day": 5,
        "working_start_time": "09:00", "working_end_time": "17:30",
        "lunch_break_start_time": "12:00", "lunch_break_end_time": "13:00",
        "plan_review_remind_on_weekends": 1, "remind_daily_plan": true, "remind_daily_review": false
    })");
}

QVariant listValue(const std::optional<QStringList> &list)
{
    // An absent list becomes an invalid QVariant, so it stays distinct from a list that is present
    // but empty.
    return list ? QVariant(*list) : QVariant();
}

QVariant dateValue(const QVDate &date)
{
    // A null date becomes an invalid QVariant, which lets a table row expect "no date" with a
    // plain QVariant(). Other dates are compared as seconds since 1970.
    return date.isNull() ? QVariant() : QVariant(date.timeIntervalSince1970());
}

// Every field by name, for table-driven checks.
QVariant field(const QVUserAccount &a, const QString &name)
{
    // The map is rebuilt on each call, and its lambdas hold a reference to the account passed in,
    // so they must not outlive the call. The keys follow the getters' spelling, emailToTaskAddres
    // included.
    const QHash<QString, std::function<QVariant()>> fields{
        {QStringLiteral("serialNo"), [&] { return QVariant(a.serialNo()); }},
        {QStringLiteral("userId"), [&] { return QVariant(a.userId()); }},
        {QStringLiteral("email"), [&] { return QVariant(a.email()); }},
        {QStringLiteral("accountName"), [&] { return QVariant(a.accountName()); }},
        {QStringLiteral("nickname"), [&] { return QVariant(a.nickname()); }},
        {QStringLiteral("avatarId"), [&] { return QVariant(a.avatarId()); }},
        {QStringLiteral("quorvaToken"), [&] { return QVariant(a.quorvaToken()); }},
        {QStringLiteral("birthday"), [&] { return dateValue(a.birthday()); }},
        {QStringLiteral("created"), [&] { return dateValue(a.created()); }},
        {QStringLiteral("updated"), [&] { return dateValue(a.updated()); }},
        {QStringLiteral("deleted"), [&] { return dateValue(a.deleted()); }},
        {QStringLiteral("provider"), [&] { return QVariant(a.provider()); }},
        {QStringLiteral("emailToTaskAddres"), [&] { return QVariant(a.emailToTaskAddres()); }},
        {QStringLiteral("language"), [&] { return QVariant(a.language()); }},
        {QStringLiteral("userTimezone"), [&] { return QVariant(a.userTimezone()); }},
        {QStringLiteral("offset"), [&] { return QVariant(a.offset()); }},
        {QStringLiteral("rawOffset"), [&] { return QVariant(a.rawOffset()); }},
        {QStringLiteral("gender"), [&] { return QVariant(a.gender()); }},
        {QStringLiteral("emailVerified"), [&] { return QVariant(a.emailVerified()); }},
        {QStringLiteral("googleCalendarToken"), [&] { return QVariant(a.googleCalendarToken()); }},
        {QStringLiteral("googleCalendarId"), [&] { return QVariant(a.googleCalendarId()); }},
        {QStringLiteral("remindEmail"), [&] { return QVariant(a.remindEmail()); }},
        {QStringLiteral("remindEmailStatus"), [&] { return QVariant(a.remindEmailStatus()); }},
        {QStringLiteral("weekStart"), [&] { return QVariant(a.weekStart()); }},
        {QStringLiteral("timeFormat"), [&] { return QVariant(a.timeFormat()); }},
        {QStringLiteral("dateFormat"), [&] { return QVariant(a.dateFormat()); }},
        {QStringLiteral("workingStartTime"), [&] { return QVariant(a.workingStartTime()); }},
        {QStringLiteral("workingEndTime"), [&] { return QVariant(a.workingEndTime()); }},
        {QStringLiteral("lunchBreakStartTime"), [&] { return QVariant(a.lunchBreakStartTime()); }},
        {QStringLiteral("lunchBreakEndTime"), [&] { return QVariant(a.lunchBreakEndTime()); }},
        {QStringLiteral("dailyPlanningTimes"), [&] { return listValue(a.dailyPlanningTimes()); }},
        {QStringLiteral("dailyReviewTimes"), [&] { return listValue(a.dailyReviewTimes()); }},
        {QStringLiteral("weeklyReviewTime"), [&] { return QVariant(a.weeklyReviewTime()); }},
        {QStringLiteral("weeklyReviewWeekday"), [&] { return QVariant(a.weeklyReviewWeekday()); }},
        {QStringLiteral("planreviewRemindOnWeekends"), [&] { return QVariant(a.planreviewRemindOnWeekends()); }},
        {QStringLiteral("remindDailyPlan"), [&] { return QVariant(a.remindDailyPlan()); }},
        {QStringLiteral("remindDailyReview"), [&] { return QVariant(a.remindDailyReview()); }},
    };
    // The name must be one of the keys above: for another one value() returns an empty
    // std::function, and calling that throws std::bad_function_call.
    return fields.value(name)();
}

// Must list the same names as field(). A name left out here is silently not compared after a load,
// and one that field() does not know makes it throw.
const QStringList kAllFields{
    QStringLiteral("serialNo"), QStringLiteral("userId"), QStringLiteral("email"), QStringLiteral("accountName"),
    QStringLiteral("nickname"), QStringLiteral("avatarId"), QStringLiteral("quorvaToken"), QStringLiteral("birthday"),
    QStringLiteral("created"), QStringLiteral("updated"), QStringLiteral("deleted"), QStringLiteral("provider"),
    QStringLiteral("emailToTaskAddres"), QStringLiteral("language"), QStringLiteral("userTimezone"),
    QStringLiteral("offset"), QStringLiteral("rawOffset"), QStringLiteral("gender"), QStringLiteral("emailVerified"),
    QStringLiteral("googleCalendarToken"), QStringLiteral("googleCalendarId"), QStringLiteral("remindEmail"),
    QStringLiteral("remindEmailStatus"), QStringLiteral("weekStart"), QStringLiteral("timeFormat"),
    QStringLiteral("dateFormat"), QStringLiteral("workingStartTime"), QStringLiteral("workingEndTime"),
    QStringLiteral("lunchBreakStartTime"), QStringLiteral("lunchBreakEndTime"), QStringLiteral("dailyPlanningTimes"),
    QStringLiteral("dailyReviewTimes"), QStringLiteral("weeklyReviewTime"), QStringLiteral("weeklyReviewWeekday"),
    QStringLiteral("planreviewRemindOnWeekends"), QStringLiteral("remindDailyPlan"), QStringLiteral("remindDailyReview"),
};

// Keeps the observer calls in the order they came. The account pointer is only compared, never
// followed. The tests that register one on their stack remove it again before it goes out of
// scope.
struct RecordingObserver : QVUserAccountObserver
{
    QList<QPair<QVUserAccount *, QString>> calls;
    void userAccountAttributeHasChanged(QVUserAccount *account, const QString &keyPath) override
    {
        calls.append(qMakePair(account, keyPath));
    }
};

// The change notices posted while it lives, with the thread each was delivered on.
struct NoticeRecorder
{
    QList<QPair<QString, QString>> notices;   // (name, key path)
    // Runs parallel to notices: entry n is the thread on which notice n arrived.
    QList<QThread *> threads;
    QMetaObject::Connection connection;
    NoticeRecorder()
    {
        // The connection has no context object, so Qt runs the lambda directly on the thread that
        // emits the signal. That is what makes currentThread() the delivering thread.
        connection = QObject::connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified,
                                      [this](const QString &name, const QVariantMap &info) {
                                          notices.append(qMakePair(name, info.value(QVKeyNotificationUserInfoKeyPath).toString()));
                                          threads.append(QThread::currentThread());
                                      });
    }
    // The lambda holds this, and the notification center outlives the recorder, so without the
    // disconnect a later notice would write into a destroyed object.
    ~NoticeRecorder() { QObject::disconnect(connection); }
};

// Counts the reads asked of it, per item; can be told to fail reads only, and to run a call
// inside a read, where a nested event loop would run it (between the question and the answer).
class CountingKeychain final : public QVKeychainMemory
{
public:
    QString readPassword(const QString &service, const QString &account, QString *errorText = nullptr) override
    {
        // Counted before the outcome is known, so failed reads and reads that find nothing are in
        // the number too.
        ++m_reads[account];
        // What the store gives, before anything run inside the read changes it.
        const QString answer = m_readFailure.isEmpty() ? QVKeychainMemory::readPassword(service, account, errorText)
                                                       : QString();
        // The exchange empties the member before the call runs. A read made from inside that call
        // therefore finds nothing to run and cannot start it again.
        if (m_insideRead)
            std::exchange(m_insideRead, {})();
        // The outcome is recorded after the inner call, so that whatever that call did with the
        // keychain does not stand as the result of this read.
        if (!m_readFailure.isEmpty()) {
            fail(Error::AccessDenied, m_readFailure, errorText);
            return {};
        }
        // A null answer is not marked as a success; an empty one that is not null is.
        if (!answer.isNull())
            succeed();
        return answer;
    }

    // An account that was never asked for gives 0.
    int reads(const QString &account) const { return m_reads.value(account); }
    // An empty text switches the failure off. Saves and deletes still work while it is on, unlike
    // with setFailure(), which makes them fail as well.
    void setReadFailure(const QString &text) { m_readFailure = text; }
    // Applies to one read only, the next one, whichever account it asks for.
    void runInsideNextRead(std::function<void()> call) { m_insideRead = std::move(call); }

private:
    QHash<QString, int> m_reads;
    QString m_readFailure;
    std::function<void()> m_insideRead;
};

} // namespace

class TestQVUserAccount : public QObject
{
    Q_OBJECT

private:
    // Holds the temporary user folder from init() to cleanup(); the database file lies in it.
    std::unique_ptr<UserFolderTest::UserFolder> m_folder;
    // Not owned: QVKeychain holds the instance. The pointer has to be renewed whenever another
    // keychain is installed, which init() and installCountingKeychain() both do.
    QVKeychainMemory *m_keychain = nullptr;

    // Reads the full record into the current account instead of building a separate one, so the
    // returned reference is the object that the static functions of QVUserAccount work on. After
    // resetCurrentAccount() it no longer is.
    QVUserAccount &freshAccountFromService()
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.updateWithDictionary(serviceRecord());
        return account;
    }

    // Gives the tables known contents, two rows each. Passing false leaves zerror missing, which
    // makes a wipe fail at that table.
    void makeUserTables(bool withAll)
    {
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        QVERIFY(db);
        // The mixed case does not matter: SQLite compares table names without regard to ASCII
        // case, so rowCount("ZUserAvatars") finds zuseravatars.
        const QStringList tables{
            QStringLiteral("zaudio"), QStringLiteral("zbox"), QStringLiteral("zcontact"), QStringLiteral("zcontext"),
            QStringLiteral("ZDAILYREVIEW"), QStringLiteral("zerror"), QStringLiteral("zexception"), QStringLiteral("zfilter"),
            QStringLiteral("zgoal"), QStringLiteral("zguidetip"), QStringLiteral("znotice"), QStringLiteral("ZOperationLogs"),
            QStringLiteral("zproject"), QStringLiteral("zsubtask"), QStringLiteral("ztag"), QStringLiteral("ztask"),
            QStringLiteral("ztaskcomment"), QStringLiteral("zuseravatars")};
        // Opening the connection brought the file up to the store's tables: they are made anew here,
        // with two rows each (one left out).
        for (const QString &table : tables) {
            // The drop comes before the skip below, so that zerror is really gone and not left
            // over from opening the connection.
            db->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table).toStdString());
            if (!withAll && table == QLatin1String("zerror"))
                continue;
            db->exec(QStringLiteral("CREATE TABLE %1 (Z_PK INTEGER PRIMARY KEY, ZVALUE TEXT)").arg(table).toStdString());
            // SQLite fills in Z_PK by itself because it is an INTEGER PRIMARY KEY, so the rows get
            // 1 and 2.
            db->exec(QStringLiteral("INSERT INTO %1 (ZVALUE) VALUES ('a'), ('b')").arg(table).toStdString());
        }
    }

    int rowCount(const char *table)
    {
        // The name is joined into the text because SQL parameters can stand for values but not for
        // tables. A missing table makes the Statement constructor throw, so it cannot be mistaken
        // for an empty one.
        SQLite::Statement query(*SQLiteManager::sharedInstance().db(), std::string("SELECT COUNT(*) FROM ") + table);
        return query.executeStep() ? query.getColumn(0).getInt() : -1;
    }

    // Replaces the test's keychain with one that counts reads.
    CountingKeychain *installCountingKeychain()
    {
        auto keychain = std::make_unique<CountingKeychain>();
        // The raw pointer has to be taken before the move below, which leaves the unique_ptr
        // empty.
        CountingKeychain *counting = keychain.get();
        m_keychain = counting;
        QVKeychain::setInstance(std::move(keychain));
        return counting;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The log is opened once before the tests run, since many of them check what was written
        // to it.
        QVERIFY(InitQuorvaLog());
    }

    void init()
    {
        // A new keychain per test starts without entries, which the tests that compare count()
        // with fixed numbers rely on.
        auto keychain = std::make_unique<QVKeychainMemory>();
        m_keychain = keychain.get();
        QVKeychain::setInstance(std::move(keychain));
        m_folder = std::make_unique<UserFolderTest::UserFolder>();
        QVERIFY(m_folder->isValid());
        // The database lives inside the temporary folder, so wiping tables in a test touches
        // nothing beyond it.
        SQLiteManager::sharedInstance().setDatabaseFilepath(m_folder->filePath(QStringLiteral("Quorva.sqlite")));
    }

    void cleanup()
    {
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        // These keys are written by sign-in tests. A last login id left here would be seen by the
        // next test's lastLoginUserId().
        for (const QString &key : {QVKeyLastLoginID, QVKeyLastLoginEmail, QVKeyDeviceTokenForPush, QVKeyDeviceTokenForPushUploaded})
            defaults.removeObjectForKey(key);
        // The path is cleared first, so that the manager no longer points into the folder when the
        // folder is removed.
        SQLiteManager::sharedInstance().setDatabaseFilepath(QString());
        m_folder.reset();
    }

    // ---- Reading the service's form over a full record ----------------------------------

    void readingKeepsClearsAndConverts_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char *name, const char *body, const char *field, const QVariant &expected) {
            QTest::newRow(name) << QString::fromUtf8(body) << QString::fromUtf8(field) << expected;
        };
        // A null text of type QString marks a field that must be cleared. It differs from the
        // invalid QVariant used for missing dates and lists, and the test handles the two apart.
        const QVariant none = QVariant(QString());

        // Bodies are read over the full record, so an absent key shows which fields keep their
        // value. The usn, uuid, e-mail and calendar rows keep it, while the other rows with an
        // absent key fall back to null or 0.
        row("usn absent is kept", "{}", "serialNo", QVariant(quint64(18446744073709551000ULL)));
        row("blank uuid is kept", R"({"uuid":""})", "userId", QVariant(QStringLiteral("u-1")));
        row("null uuid is kept", R"({"uuid":null})", "userId", QVariant(QStringLiteral("u-1")));
        row("email absent is kept", "{}", "email", QVariant(QStringLiteral("user@example.com")));
        row("nickname absent is cleared", "{}", "nickname", none);
        row("calendar absent keeps token", "{}", "googleCalendarToken", QVariant(kCalendarToken));
        row("calendar absent keeps id", "{}", "googleCalendarId", QVariant(QStringLiteral("cal-1")));
        // A calendar object that is present replaces both calendar fields: the token it lacks is
        // cleared and the id becomes cal-2.
        row("calendar without token clears it", R"({"google_calendar":{"calendar":"cal-2"}})", "googleCalendarToken", none);
        row("calendar without token takes new id", R"({"google_calendar":{"calendar":"cal-2"}})", "googleCalendarId",
            QVariant(QStringLiteral("cal-2")));
        // Text fields differ in what they accept. The gender takes text only, so 5 clears it,
        // while the account name and the uuid turn a number into its digits.
        row("text field of another kind is cleared", R"({"gender":5})", "gender", none);
        row("any field takes a number", R"({"account":42})", "accountName", QVariant(QStringLiteral("42")));
        row("numeric uuid", R"({"uuid":12345})", "userId", QVariant(QStringLiteral("12345")));
        row("time format absent is 0", "{}", "timeFormat", QVariant(qint64(0)));
        row("weekday 0", R"({"weekly_review_day":0})", "weeklyReviewWeekday", QVariant(qint64(0)));
        // The fraction is cut off, not rounded: 3.9 gives 3.
        row("weekday as real", R"({"weekly_review_day":3.9})", "weeklyReviewWeekday", QVariant(qint64(3)));
        row("null list is absent", R"({"daily_planning_times":null})", "dailyPlanningTimes", QVariant());
        // The element that is no text keeps its place as an empty text, so the list still has two
        // entries.
        row("list with a non-text element", R"({"daily_review_times":["18:00",7]})", "dailyReviewTimes",
            QVariant(QStringList{QStringLiteral("18:00"), QStringLiteral("")}));
        row("flag as number", R"({"remind_daily_review":1})", "remindDailyReview", QVariant(true));
        row("offset absent is 0", "{}", "offset", QVariant(0.0));
        // Zero stands for no date in this format, so the very start of 1970 cannot be sent as a
        // birthday. The request body uses the same rule the other way round and writes 0 for a
        // null date.
        row("milliseconds zero is no date", R"({"birthday":0})", "birthday", QVariant());
        row("quorvaToken absent is cleared", "{}", "quorvaToken", none);
    }

    void readingKeepsClearsAndConverts()
    {
        QFETCH(QString, body);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        QVUserAccount &account = freshAccountFromService();
        QVERIFY(account.updateWithDictionary(json::parse(body.toStdString())));
        const QVariant actual = field(account, name);
        // QString's comparison takes null and empty as equal, so a cleared field needs its own
        // check that it is null. An invalid expected value has a different type id and goes to
        // QCOMPARE.
        if (expected.typeId() == QMetaType::QString && expected.toString().isNull())
            QVERIFY2(actual.toString().isNull(), qPrintable(actual.toString()));
        else
            QCOMPARE(actual, expected);
    }

    void readingTheFullRecord()
    {
        QVUserAccount &account = freshAccountFromService();
        QCOMPARE(account.serialNo(), quint64(18446744073709551000ULL));
        // 631152000000 milliseconds are 1990-01-01 00:00 UTC. Both sides of the comparison use
        // dateFromWireMilliSeconds, so this checks that the reader applies that conversion.
        QCOMPARE(account.birthday(), dateFromWireMilliSeconds(631152000000));
        QCOMPARE(account.created(), dateFromWireMilliSeconds(1500000000123));
        // The record does have the key, with the value 0, and that is read as no date.
        QVERIFY(account.deleted().isNull());
        QCOMPARE(account.rawOffset(), 1.5);
        QVERIFY(account.emailVerified());
        QCOMPARE(account.timeFormat(), qint64(12));
        QCOMPARE(account.weeklyReviewWeekday(), qint64(5));
        // The record sends this flag as the number 1, whereas emailVerified comes as true.
        QVERIFY(account.planreviewRemindOnWeekends());
        QCOMPARE(account.dailyPlanningTimes()->size(), 7);
    }

    void readingRefusesWhatIsNoDictionaryAndLogsMissingEmail()
    {
        QVUserAccount &account = freshAccountFromService();
        // Null and an array are turned away before a field is touched, so the nickname stays. An
        // empty object is different: it is accepted, and the missing e-mail is only logged.
        QVERIFY(!account.updateWithDictionary(json(nullptr)));
        QVERIFY(!account.updateWithDictionary(json::array()));
        QCOMPARE(account.nickname(), QStringLiteral("Nick"));

        const LogMark mark;
        QVERIFY(account.updateWithDictionary(json::object()));
        QVERIFY(mark.newText().contains(QStringLiteral("QVLogCheckError(email)")));
    }

    // The id names the user's folder: nothing that could leave it or name something odd is taken.
    void unsafeUserIdsAreRefused_data()
    {
        QTest::addColumn<QString>("uuid");
        // The rows cover names with a meaning of their own in a path, separators, characters
        // outside ASCII letters, digits, hyphen and underscore, and a text one character over the
        // limit of 64.
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("current") << QStringLiteral(".");
        QTest::newRow("path") << QStringLiteral("../../etc");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("absolute") << QStringLiteral("/tmp");
        QTest::newRow("space") << QStringLiteral("a b");
        QTest::newRow("non-ASCII letter") << QStringLiteral("é");
        // Built from a QChar because a text read as a C string would end at the NUL.
        QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("a");
        QTest::newRow("65 characters") << QString(65, QLatin1Char('a'));
    }

    void unsafeUserIdsAreRefused()
    {
        QFETCH(QString, uuid);
        QVUserAccount &account = freshAccountFromService();
        const LogMark mark;
        json record = serviceRecord();
        // A std::string carries its length, so the row with the NUL reaches the account uncut.
        record["uuid"] = uuid.toStdString();
        // The update as a whole still succeeds. Only the uuid is passed over, so the id from the
        // first reading remains.
        QVERIFY(account.updateWithDictionary(record));
        QCOMPARE(account.userId(), QStringLiteral("u-1"));
        QVERIFY(mark.newText().contains(QStringLiteral("refusing unsafe user id")));
        QVERIFY(!QVUserAccount::isSafeUserId(uuid));
        // 64 characters are the longest accepted; the table has the same letter 65 times and is
        // refused.
        QVERIFY(QVUserAccount::isSafeUserId(QString(64, QLatin1Char('a'))));
        QVERIFY(QVUserAccount::isSafeUserId(QStringLiteral("A-z_09")));
    }

    // ---- Writing the request body and the file form --------------------------------------

    void requestBody()
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        // The largest quint64 would turn into -1 if it were written as a signed number.
        account.setSerialNo(18446744073709551615ULL);
        account.setEmail(QStringLiteral("user@example.com"));
        // An empty nickname is expected to be left out of the body just like the fields that were
        // never set.
        account.setNickname(QStringLiteral(""));
        account.setUpdated(QVDate::fromTimeIntervalSince1970(1700000000.5));
        const json body = account.toParametersDictionary();

        QVERIFY(body["usn"].is_number_unsigned());
        QCOMPARE(body["usn"].get<quint64>(), 18446744073709551615ULL);
        // The expected number goes through wireMilliSecondsFromDate as well, so this checks that
        // the body uses it and not the arithmetic itself. The null birthday is still written, as
        // 0.
        QCOMPARE(body["updated"].get<qint64>(), wireMilliSecondsFromDate(account.updated()));
        QCOMPARE(body["birthday"].get<qint64>(), 0);
        QCOMPARE(QString::fromStdString(body["email"].get<std::string>()), QStringLiteral("user@example.com"));
        for (const char *key : {"nickname", "account", "gender", "week_start", "date_format", "weekly_review_time",
                                "weekly_review_day", "working_start_time", "lunch_break_end_time"})
            QVERIFY2(!body.contains(key), key);
        // A time format that was not set is sent as 24, and building the body also stores the 24
        // in the account. The call therefore changes the object it describes.
        QCOMPARE(body["time_format"].get<qint64>(), 24);
        QCOMPARE(account.timeFormat(), qint64(24));
        // Absent lists are sent as an explicit null, not left out like empty texts. The body is
        // const, and operator[] on a const json needs the key to be there.
        QVERIFY(body["daily_planning_times"].is_null());
        QVERIFY(body["daily_review_times"].is_null());
        // Flags go out as real booleans, although reading also accepts 1.
        QVERIFY(body["remind_daily_plan"].is_boolean());
        QVERIFY(body["plan_review_remind_on_weekends"].is_boolean());
        // Neither the server token nor any part of the calendar is sent back in the body.
        QVERIFY(!body.contains("quorvaToken"));
        QVERIFY(!body.contains("google_calendar"));
    }

    void fileFormKeepsSecretsOutAndNormalises()
    {
        QVUserAccount &account = freshAccountFromService();
        // Zero is an unset time format here too, and the file form writes 24 for it and into the
        // account. A weekday of 0 is left out instead of being replaced.
        account.setTimeFormat(0);
        account.setWeeklyReviewWeekday(0);
        account.setDailyReviewTimes(std::nullopt);
        const json form = account.toPropertyListDictionary();
        QVERIFY(form.is_object());
        QCOMPARE(form["time_format"].get<qint64>(), 24);
        QCOMPARE(account.timeFormat(), qint64(24));
        QVERIFY(!form.contains("weekly_review_day"));
        // Here an absent list has no key at all, where the request body has a null: a property
        // list cannot hold one.
        QVERIFY(!form.contains("daily_review_times"));
        QVERIFY(form.contains("daily_planning_times"));
        QVERIFY(!form.contains("quorvaToken"));
        // The calendar id stays in the file form while its token does not.
        QCOMPARE(form["google_calendar"], json({{"calendar", "cal-1"}}));
        QVERIFY(!form.contains("deleted"));
        // Searching the whole dumped text finds a token under whatever key it might appear.
        const QString text = QString::fromStdString(form.dump());
        QVERIFY(!text.contains(kServerToken));
        QVERIFY(!text.contains(kCalendarToken));
        // The description is the same text as the file form, so printing an account shows no token
        // either.
        QCOMPARE(account.description(), text);

        // Without a calendar token the calendar is left out altogether.
        account.setGoogleCalendarToken(QString());
        QVERIFY(!account.toPropertyListDictionary().contains("google_calendar"));
    }

    void fileFormNeedsIdAndEmail()
    {
        QVUserAccount &account = freshAccountFromService();
        // An empty e-mail is enough to refuse the file form. The result is a json null, not an
        // empty object, and the description then reads (null).
        account.setEmail(QStringLiteral(""));
        const LogMark mark;
        QVERIFY(account.toPropertyListDictionary().is_null());
        QVERIFY(mark.newText().contains(QStringLiteral("UserAccount must has an ID:u-1, email:")));
        QCOMPARE(account.description(), QStringLiteral("(null)"));
    }

    // ---- Load and save ---------------------------------------------------------------

    void saveAndLoadRoundTripEveryField()
    {
        // The log may already hold text from earlier tests, so only the bytes after this size are
        // searched. The size and mid() below both count bytes, so the position fits.
        const qint64 logStart = QFileInfo(logPath()).size();
        QVUserAccount &account = freshAccountFromService();
        // The password is stored separately because save() deals with the tokens only;
        // hasLoggedIn() at the end needs it.
        QVERIFY(QVUserAccount::keychainSaveAccount(account.email(), kPassword));
        QVERIFY(account.save());
        const QByteArray file = readAll(QStringLiteral("account.xml"));
        QVERIFY(file.startsWith("<?xml"));
        QVERIFY(file.contains("<key>usn</key>"));
        QVERIFY(file.contains("18446744073709551000"));
        QVERIFY(!file.contains(kServerToken.toUtf8()));
        QVERIFY(!file.contains(kCalendarToken.toUtf8()));
        QVERIFY(!file.contains(kPassword.toUtf8()));
        QVERIFY(!file.contains("quorvaToken"));
        // The server token was kept out of the file, and this shows where it went: to the
        // keychain, under an account name derived from the e-mail.
        QCOMPARE(m_keychain->readPassword(QVStrKeychainServiceName,
                                          QVUserAccount::quorvaTokenKeychainAccount(account.email())),
                 kServerToken);

        // The old object is still read after the reset, as the reference values for the
        // comparison, so resetCurrentAccount() must leave it alive.
        QVUserAccount *saved = &account;
        // The property list store is reset as well, otherwise load() could be answered from its
        // memory instead of from account.xml.
        QVPropertyList::sharedInstanceReset();
        QVUserAccount::resetCurrentAccount();
        QVUserAccount &loaded = QVUserAccount::currentAccount();
        // If both were one object, the comparison below would compare it with itself and prove
        // nothing.
        QVERIFY(&loaded != saved);
        QVERIFY(loaded.load());
        // A full match needs both sources, because the two tokens are not in the file and can only
        // have come from the keychain.
        for (const QString &name : kAllFields)
            QVERIFY2(field(loaded, name) == field(*saved, name), qPrintable(name));
        QVERIFY(QVUserAccount::hasLoggedIn());

        // Neither the password nor a token ever reached the log.
        const QByteArray log = readAll(logPath()).mid(logStart);
        // This line must be present, so that the search for secrets is known to look at the right
        // stretch of log and not at an empty one.
        QVERIFY(log.contains("save password to keychain successful"));
        for (const QString &secret : {kPassword, kServerToken, kCalendarToken})
            QVERIFY2(!log.contains(secret.toUtf8()), qPrintable(secret));
    }

    void tokensClearedAreRemovedFromTheKeychain()
    {
        QVUserAccount &account = freshAccountFromService();
        QVERIFY(account.save());
        // The two entries are the server token and the calendar token; no password was stored in
        // this test.
        QCOMPARE(m_keychain->count(), 2);
        // One token is cleared with a null text and the other with an empty one, and both have to
        // remove their entry.
        account.setQuorvaToken(QString());
        account.setGoogleCalendarToken(QStringLiteral(""));
        QVERIFY(account.save());
        QCOMPARE(m_keychain->count(), 0);
    }

    void saveWithoutEmailLeavesTheFileAlone()
    {
        QVUserAccount &account = freshAccountFromService();
        QVERIFY(account.save());
        const QByteArray before = readAll(QStringLiteral("account.xml"));
        account.setEmail(QString());
        // The changed nickname would show up in the file if the failing save had written anything.
        account.setNickname(QStringLiteral("changed"));
        const LogMark mark;
        QVERIFY(!account.save());
        QVERIFY(mark.newText().contains(QStringLiteral("QVLogProcessError(dict)")));
        QCOMPARE(readAll(QStringLiteral("account.xml")), before);
    }

    void loadOfACorruptFileFailsAndKeepsTheAccount()
    {
        QFile file(QStringLiteral("account.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text stops in the middle of the uuid. If a partial result were used, the account
        // would take u-2 or lose its nickname.
        file.write("<plist><dict><key>uuid</key><string>u-2");
        file.close();
        QVUserAccount &account = freshAccountFromService();
        const LogMark mark;
        QVERIFY(!account.load());
        QVERIFY(mark.newText().contains(QStringLiteral("QVLogProcessError(bRetCode)")));
        QCOMPARE(account.userId(), QStringLiteral("u-1"));
        QCOMPARE(account.nickname(), QStringLiteral("Nick"));
    }

    void updateUserUSN()
    {
        QVUserAccount &account = freshAccountFromService();
        account.setSerialNo(10);
        // An equal number is accepted and still saved: account.xml did not exist before this call.
        QVERIFY(QVUserAccount::updateUserUSN(10));
        QVERIFY(QFile::exists(QStringLiteral("account.xml")));
        // A lower number is refused and leaves the account at 10, so the serial number never goes
        // backwards through this function.
        QVERIFY(!QVUserAccount::updateUserUSN(9));
        QCOMPARE(account.serialNo(), quint64(10));
        QVERIFY(QVUserAccount::updateUserUSN(18446744073709551615ULL));
        // Without the reset the number could come from the store's memory. After it, the largest
        // quint64 must have been read from the file unchanged.
        QVPropertyList::sharedInstanceReset();
        QCOMPARE(QVPropertyList::sharedInstanceWithType(0)->unsignedIntegerForKey(QStringLiteral("usn")),
                 18446744073709551615ULL);
        account.setEmail(QString());
        QVERIFY(!QVUserAccount::updateUserUSN(18446744073709551615ULL));   // the save's own failure
    }

    void updateUserOpenIdProvider()
    {
        QVUserAccount &account = freshAccountFromService();
        // A null provider changes nothing, so google from the record remains. With a provider
        // given, the next call sets provider and token and saves the file at once.
        QVUserAccount::updateUserOpenIdProvider(QString(), QStringLiteral("t"));
        QCOMPARE(account.provider(), QStringLiteral("google"));
        QVUserAccount::updateUserOpenIdProvider(QStringLiteral("apple"), QStringLiteral("new-token"));
        QCOMPARE(account.provider(), QStringLiteral("apple"));
        QCOMPARE(account.quorvaToken(), QStringLiteral("new-token"));
        QVERIFY(readAll(QStringLiteral("account.xml")).contains("apple"));
    }

    void hasConfigPlanningAndReviewTime()
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        // One list with seven entries is enough, whichever of the two it is. Lists of six do not
        // count even when both are set, and an absent list does no harm beside a full one.
        const QStringList seven(7, QStringLiteral("08:00"));
        const QStringList six(6, QStringLiteral("08:00"));
        account.setDailyPlanningTimes(seven);
        account.setDailyReviewTimes(std::nullopt);
        QVERIFY(account.hasConfigPlanningAndReviewTime());
        account.setDailyPlanningTimes(six);
        account.setDailyReviewTimes(six);
        QVERIFY(!account.hasConfigPlanningAndReviewTime());
        account.setDailyReviewTimes(seven);
        QVERIFY(account.hasConfigPlanningAndReviewTime());
    }

    // ---- Keychain password operations -----------------------------------------------------

    void keychainOperationsLogTheirOutcomeButNeverThePassword()
    {
        LogMark mark;
        QVERIFY(!QVUserAccount::keychainSaveAccount(QString(), kPassword));
        QVERIFY(!QVUserAccount::keychainSaveAccount(QStringLiteral("a@b.c"), QString()));
        // Each refused save logs the line once, for the empty user name and for the empty
        // password.
        QCOMPARE(mark.newText().count(QStringLiteral("keychainSaveAccount:trying to save empty username or password")), 2);
        QVERIFY(QVUserAccount::keychainGetPassword(QStringLiteral("")).isNull());
        QVERIFY(mark.newText().contains(QStringLiteral("keychainSaveAccount:trying to get credentials for empty username")));
        QVERIFY(!QVUserAccount::keychainDeleteAccount(QString()));
        QVERIFY(mark.newText().contains(QStringLiteral("keychainSaveAccount:trying to delete credentials for empty username")));
        // Calls with an empty name or password are turned away before they leave anything in the
        // keychain.
        QCOMPARE(m_keychain->count(), 0);

        // A new mark limits the checks from here on to text logged after this point.
        mark = LogMark();
        QVERIFY(QVUserAccount::keychainSaveAccount(QStringLiteral("a@b.c"), kPassword));
        QVERIFY(mark.newText().contains(QStringLiteral("[INFO]")));
        QVERIFY(mark.newText().contains(QStringLiteral("save password to keychain successful")));
        QCOMPARE(QVUserAccount::keychainGetPassword(QStringLiteral("a@b.c")), kPassword);
        QVERIFY(QVUserAccount::keychainDeleteAccount(QStringLiteral("a@b.c")));
        QVERIFY(mark.newText().contains(QStringLiteral("delete password from keychain successful")));

        // A missing entry gives a null password and two log lines, one with the keychain's reason
        // and one with the outcome.
        QVERIFY(QVUserAccount::keychainGetPassword(QStringLiteral("a@b.c")).isNull());
        QVERIFY(mark.newText().contains(QStringLiteral("keychainGetPassword:failed reading passwd, error: ")));
        QVERIFY(mark.newText().contains(QStringLiteral("keychainGetPassword return empty password")));

        // With this failure set, both the save and the delete below fail, and the given text must
        // appear in their log lines.
        m_keychain->setFailure(QStringLiteral("store locked"));
        QVERIFY(!QVUserAccount::keychainSaveAccount(QStringLiteral("a@b.c"), kPassword));
        QVERIFY(mark.newText().contains(QStringLiteral("keychainSaveAccount:failed storing credentials, error:store locked")));
        QVERIFY(!QVUserAccount::keychainDeleteAccount(QStringLiteral("a@b.c")));
        QVERIFY(mark.newText().contains(QStringLiteral("keychainSaveAccount:failed deleting Quorva credentials, store locked")));
        m_keychain->clearFailure();
        // Covers the successful save and the failed one since the last mark, so the error path is
        // checked for the password too.
        QVERIFY(!mark.newText().contains(kPassword));
    }

    void loginStateAndLastLoginUser()
    {
        QVUserAccount &account = freshAccountFromService();
        // A complete account record does not count as signed in; the password for its e-mail must
        // be in the keychain as well.
        QVERIFY(!QVUserAccount::hasLoggedIn());
        QVERIFY(QVUserAccount::keychainSaveAccount(account.email(), kPassword));
        QVERIFY(QVUserAccount::hasLoggedIn());
        QVERIFY(QVUserAccount::updateLastLoginUser());
        QCOMPARE(QVUserAccount::lastLoginUserId(), QStringLiteral("u-1"));
        QCOMPARE(QVUserDefaults::standardUserDefaults().stringForKey(QVKeyLastLoginEmail), account.email());
        // The push token and its flag are set so that signing out has something to remove.
        QVUserDefaults::standardUserDefaults().setObject(QStringLiteral("token"), QVKeyDeviceTokenForPush);
        QVUserDefaults::standardUserDefaults().setObject(true, QVKeyDeviceTokenForPushUploaded);

        // A blank e-mail signs nobody out.
        account.setEmail(QString());
        // With no e-mail there is no user to sign out, and the last login data must survive the
        // call.
        QVUserAccount::setNotLoggedIn();
        QCOMPARE(QVUserAccount::lastLoginUserId(), QStringLiteral("u-1"));

        account.setEmail(QStringLiteral("user@example.com"));
        QVUserAccount::setNotLoggedIn();
        QVERIFY(!QVUserAccount::hasLoggedIn());
        QVERIFY(QVUserAccount::lastLoginUserId().isNull());
        // Together with the last login id above, these are the values a sign-out has to clear, in
        // addition to the password.
        for (const QString &key : {QVKeyLastLoginEmail, QVKeyDeviceTokenForPush, QVKeyDeviceTokenForPushUploaded})
            QVERIFY2(!QVUserDefaults::standardUserDefaults().hasKey(key), qPrintable(key));
    }

    // ---- The password kept in memory -------------------------------------------------------

    // Stored (and read back once) or read once, the password is answered from memory: the
    // signed-in check asks the keychain, and so waits for it, no more.
    void passwordIsAskedOfTheKeychainOnce_data()
    {
        QTest::addColumn<bool>("storedHere");
        QTest::newRow("stored at sign-in") << true;
        QTest::newRow("read at start-up") << false;
    }
    void passwordIsAskedOfTheKeychainOnce()
    {
        QFETCH(bool, storedHere);
        // Installed before anything is stored, so that the read made while saving is counted too.
        CountingKeychain *counting = installCountingKeychain();
        const QString email = freshAccountFromService().email();
        if (storedHere) {
            QVERIFY(QVUserAccount::keychainSaveAccount(email, kPassword));
        } else {
            // Stored directly in the keychain, past QVUserAccount, so nothing is in memory yet, as
            // after a restart. The single read is then the first hasLoggedIn(), while in the other
            // row it is the read-back of the save.
            QVERIFY(counting->savePassword(QVStrKeychainServiceName, email, kPassword));
            QCOMPARE(counting->reads(email), 0);
        }
        // Ten questions, two in each of five rounds, must lead to one read.
        for (int n = 0; n < 5; ++n) {
            QVERIFY(QVUserAccount::hasLoggedIn());
            QCOMPARE(QVUserAccount::keychainGetPassword(email), kPassword);
        }
        QCOMPARE(counting->reads(email), 1);

        // Another thread (the sign-in's worker, a client made there) is answered from memory too.
        QString onWorker;
        std::unique_ptr<QThread> worker(QThread::create([&] { onWorker = QVUserAccount::keychainGetPassword(email); }));
        worker->start();
        // The worker must have ended before onWorker is read, since it writes to this local
        // variable without a lock.
        QVERIFY(worker->wait());
        QCOMPARE(onWorker, kPassword);
        QCOMPARE(counting->reads(email), 1);

        // Storing another password replaces the kept one.
        const QString changed = QStringLiteral("changed-never-logged");
        QVERIFY(QVUserAccount::keychainSaveAccount(email, changed));
        QCOMPARE(QVUserAccount::keychainGetPassword(email), changed);
        // The second save adds its own read-back, from 1 to 2, and the question after it is
        // answered from memory.
        QCOMPARE(counting->reads(email), 2);
    }

    // Signing out forgets the password: the next check asks the keychain, which no longer has it.
    void signOutForgetsThePassword()
    {
        CountingKeychain *counting = installCountingKeychain();
        const QString email = freshAccountFromService().email();
        QVERIFY(QVUserAccount::keychainSaveAccount(email, kPassword));
        QVERIFY(QVUserAccount::hasLoggedIn());
        // The one read is the check made by the save; hasLoggedIn() did not need another.
        QCOMPARE(counting->reads(email), 1);

        QVUserAccount::setNotLoggedIn();
        // A password that is not found is not remembered as missing, so each further check asks
        // again and the count goes to 2 and then 3.
        QVERIFY(!QVUserAccount::hasLoggedIn());
        QCOMPARE(counting->reads(email), 2);
        QVERIFY(!QVUserAccount::hasLoggedIn());
        QCOMPARE(counting->reads(email), 3);

        // A delete the keychain refuses forgets it as well: the keychain is asked again.
        QVERIFY(QVUserAccount::keychainSaveAccount(email, kPassword));
        counting->setFailure(QStringLiteral("store locked"));
        // The delete fails, so the password is still in the keychain but no longer in memory. That
        // is why the check below is true and costs exactly one more read.
        QVERIFY(!QVUserAccount::keychainDeleteAccount(email));
        counting->clearFailure();
        // Taken as a starting value because the save above has added its read-back to the count.
        const int before = counting->reads(email);
        QVERIFY(QVUserAccount::hasLoggedIn());
        QCOMPARE(counting->reads(email), before + 1);
    }

    // A read that fails is reported and not kept; nor is a password that cannot be read back.
    void failedReadIsNotKept()
    {
        CountingKeychain *counting = installCountingKeychain();
        const QString email = freshAccountFromService().email();
        QVERIFY(counting->savePassword(QVStrKeychainServiceName, email, kPassword));
        // Only reads fail from here on, so the password is in the store but cannot be fetched.
        counting->setReadFailure(QStringLiteral("collection is locked"));
        LogMark mark;
        QVERIFY(!QVUserAccount::hasLoggedIn());
        QCOMPARE(QVKeychain::instance().lastError(), QVKeychain::Error::AccessDenied);
        QVERIFY(mark.newText().contains(QStringLiteral("keychainGetPassword:failed reading passwd, error: collection is locked")));
        QVERIFY(!QVUserAccount::hasLoggedIn());
        // Two checks, two reads: a failure is not remembered, so a keychain unlocked in between
        // would be noticed.
        QCOMPARE(counting->reads(email), 2);

        // Stored but not given back: no success, nothing kept.
        mark = LogMark();
        // The store accepts the write, but the save counts as done only when the password can be
        // read back. The third read is that attempt.
        QVERIFY(!QVUserAccount::keychainSaveAccount(email, kPassword));
        QCOMPARE(QVKeychain::instance().lastError(), QVKeychain::Error::AccessDenied);
        QVERIFY(mark.newText().contains(QStringLiteral("cannot be read back, error:collection is locked")));
        QCOMPARE(counting->reads(email), 3);

        // Once reads work again, the first check makes the fourth read and keeps the answer, and
        // the second is answered from memory.
        counting->setReadFailure(QString());
        QVERIFY(QVUserAccount::hasLoggedIn());
        QVERIFY(QVUserAccount::hasLoggedIn());
        QCOMPARE(counting->reads(email), 4);
        QVERIFY(!mark.newText().contains(kPassword));
    }

    // The kept password answers only for its own e-mail, and only from the keychain it came from.
    void keptPasswordAnswersOnlyItsAccount()
    {
        CountingKeychain *counting = installCountingKeychain();
        QVUserAccount &account = freshAccountFromService();
        const QString first = account.email();
        const QString second = QStringLiteral("second@example.com");
        QVERIFY(QVUserAccount::keychainSaveAccount(first, kPassword));
        QVERIFY(QVUserAccount::hasLoggedIn());

        account.setEmail(second);
        QVERIFY(!QVUserAccount::hasLoggedIn());
        // The new e-mail has no entry in the keychain, and the password kept for the first one
        // must not be used for it. Finding nothing is not kept, so the next question is a second
        // read.
        QCOMPARE(counting->reads(second), 1);
        QVERIFY(QVUserAccount::keychainGetPassword(second).isEmpty());
        QCOMPARE(counting->reads(second), 2);

        // Another keychain installed: what came from the earlier one is not answered.
        account.setEmail(first);
        // The new keychain is empty and counts from 0, so a count of 1 below shows that it was
        // really asked.
        counting = installCountingKeychain();
        QVERIFY(!QVUserAccount::hasLoggedIn());
        QCOMPARE(counting->reads(first), 1);
    }

    // A sign-out that runs while a read waits for its answer (in the read's event loop) is not
    // undone by that answer when it arrives.
    void signOutDuringARead()
    {
        CountingKeychain *counting = installCountingKeychain();
        const QString email = freshAccountFromService().email();
        // Stored past QVUserAccount, so that the next question has to read and the armed call gets
        // its chance to run.
        QVERIFY(counting->savePassword(QVStrKeychainServiceName, email, kPassword));
        counting->runInsideNextRead([] { QVUserAccount::setNotLoggedIn(); });
        // The caller still receives the password, because the store had answered before the
        // sign-out ran. What must not happen is that this answer is then kept in memory.
        QCOMPARE(QVUserAccount::keychainGetPassword(email), kPassword);
        QVERIFY(!counting->contains(QVStrKeychainServiceName, email));
        QVERIFY(!QVUserAccount::hasLoggedIn());
        // The second read belongs to the last check: it had to ask the keychain, so the late
        // answer was not kept.
        QCOMPARE(counting->reads(email), 2);
    }

    void unsafeStoredLastLoginIdIsNotUsed()
    {
        // Written directly into the defaults, past updateLastLoginUser(). The stored id is checked
        // again when it is read, not only when it arrives from the service.
        QVUserDefaults::standardUserDefaults().setObject(QStringLiteral("../elsewhere"), QVKeyLastLoginID);
        const LogMark mark;
        QVERIFY(QVUserAccount::lastLoginUserId().isNull());
        QVERIFY(mark.newText().contains(QStringLiteral("unsafe")));
    }

    // ---- Change announcements ---------------------------------------------------------

    void flagAndListSettersAnnounceOnlyChanges()
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        RecordingObserver observer;
        QVUserAccount::addObserver(&observer);
        QVUserAccount::addObserver(&observer);   // once only
        NoticeRecorder recorder;

        // Setting the value the flag already has must stay silent for both the notices and the
        // observer.
        account.setRemindDailyPlan(false);   // unchanged
        QVERIFY(recorder.notices.isEmpty());
        QVERIFY(observer.calls.isEmpty());

        account.setRemindDailyPlan(true);
        // One change posts two notices in this order, before and after, both with the property's
        // name. The observer is called once, although it was added twice.
        QCOMPARE(recorder.notices,
                 (QList<QPair<QString, QString>>{{QVNotificationNameUserAccountWillChangeValue, QStringLiteral("remindDailyPlan")},
                                                 {QVNotificationNameUserAccountDidChangeValue, QStringLiteral("remindDailyPlan")}}));
        QCOMPARE(observer.calls, (QList<QPair<QVUserAccount *, QString>>{{&account, QStringLiteral("remindDailyPlan")}}));

        recorder.notices.clear();
        observer.calls.clear();
        const QStringList times(7, QStringLiteral("08:00"));
        account.setDailyPlanningTimes(times);
        account.setDailyPlanningTimes(times);   // equal: nothing
        // Two calls with equal lists give one change, so two notices. Setting an absent list to
        // absent counts as a change and brings them to four, with a second observer call.
        QCOMPARE(recorder.notices.size(), 2);
        account.setDailyReviewTimes(std::nullopt);   // two absent lists count as different
        QCOMPARE(recorder.notices.size(), 4);
        QCOMPARE(observer.calls.size(), 2);
        QCOMPARE(observer.calls.last().second, QStringLiteral("dailyReviewTimes"));

        observer.calls.clear();
        QVUserAccount::resetCurrentAccount();
        QCOMPARE(observer.calls.size(), 1);
        // After a reset the observer gets the new current account, and the null key path says that
        // the whole object changed and not one property.
        QCOMPARE(observer.calls.first().first, &QVUserAccount::currentAccount());
        QVERIFY(observer.calls.first().second.isNull());
        QVUserAccount::removeObserver(&observer);
    }

    // ---- Current states ---------------------------------------------------------------

    void dailyPlanCompleteDateIsKeptInItsFile()
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        // The user folder is new, so there is no state file yet and the date is null.
        QVERIFY(account.dailyPlanCompleteDate().isNull());
        const QVDate when = QVDate::fromTimeIntervalSince1970(1700000000.0);
        NoticeRecorder recorder;
        account.setDailyPlanCompleteDate(when);
        QCOMPARE(account.dailyPlanCompleteDate(), when);
        QCOMPARE(recorder.notices.size(), 2);
        QCOMPARE(recorder.notices.first().second, QStringLiteral("dailyPlanCompleteDate"));
        account.setDailyPlanCompleteDate(when);   // equal: nothing
        QCOMPARE(recorder.notices.size(), 2);

        const QByteArray file = readAll(QVUserCurrentStateFileName);
        QVERIFY(file.startsWith("<?xml"));
        QVERIFY(file.contains("<key>key_daily_plan_complete_date</key>"));
        // 1700000000 seconds after the start of 1970 are 2023-11-14 22:13:20 UTC, and the file has
        // the date in that form.
        QVERIFY(file.contains("<date>2023-11-14T22:13:20Z</date>"));
        // The reset drops the account that holds the date in memory, so the last check depends on
        // the file.
        QVUserAccount::resetCurrentAccount();
        QCOMPARE(QVUserAccount::currentAccount().dailyPlanCompleteDate(), when);
    }

    void dailyPlanCompleteDateFromAnotherThreadIsAnnouncedOnTheMainThread()
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        NoticeRecorder recorder;
        QThread *worker = QThread::create([&account] {
            account.setDailyPlanCompleteDate(QVDate::fromTimeIntervalSince1970(1600000000.0));
        });
        worker->start();
        // The main thread blocks here without running its event loop. The setter must not wait for
        // the main thread, or the worker would not finish before the five seconds are over.
        QVERIFY(worker->wait(5000));
        delete worker;
        // The value is in place as soon as the worker has ended, before its notices are delivered.
        QCOMPARE(account.dailyPlanCompleteDate(), QVDate::fromTimeIntervalSince1970(1600000000.0));
        // The notices wait in the main thread's event queue. QTRY_COMPARE runs the event loop
        // until both have arrived, where a plain compare could see none.
        QTRY_COMPARE(recorder.notices.size(), 2);
        for (QThread *thread : recorder.threads)
            QCOMPARE(thread, QCoreApplication::instance()->thread());
        QVERIFY(readAll(QVUserCurrentStateFileName).contains("2020-09-13T12:26:40Z"));
    }

    // The state file is replaced whole: a write cut off midway leaves the previous file as it was
    // and no temporary file beside it, so the next start reads the previous date.
    void cutOffCurrentStateWriteKeepsThePreviousFile()
    {
        const QVDate first = QVDate::fromTimeIntervalSince1970(1700000000.0);
        QVUserAccount::currentAccount().setDailyPlanCompleteDate(first);
        const QByteArray before = readAll(QVUserCurrentStateFileName);
        QVERIFY(before.contains("2023-11-14T22:13:20Z"));
        {
            // Half the size of the previous file is too little for one of the same layout, so the
            // write is cut off. The limit lives only in this block, and the reads after it are not
            // affected.
            QuorvaTest::FileSizeLimit limit(rlim_t(before.size() / 2));
            QVUserAccount::currentAccount().setDailyPlanCompleteDate(QVDate::fromTimeIntervalSince1970(1600000000.0));
        }
        // The setter returns nothing, so the failed write shows only in the file, which must be
        // the same byte for byte.
        QCOMPARE(readAll(QVUserCurrentStateFileName), before);
        // The trailing star also matches temporary files named after the state file, and Hidden
        // includes those a normal listing leaves out. Only the state file itself may be found.
        QCOMPARE(QDir::current().entryList({QVUserCurrentStateFileName + QLatin1Char('*')}, QDir::Files | QDir::Hidden),
                 QStringList{QVUserCurrentStateFileName});
        // The account in memory may hold the later date, so a new one is made to see what a
        // restart would read.
        QVUserAccount::resetCurrentAccount();
        QCOMPARE(QVUserAccount::currentAccount().dailyPlanCompleteDate(), first);
    }

    void unreadableCurrentStateFileStartsEmpty()
    {
        QFile file(QVUserCurrentStateFileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("garbage");
        file.close();
        // The reset comes after the garbage is written, so that the new account meets the damaged
        // file when it looks for the date.
        QVUserAccount::resetCurrentAccount();
        QVERIFY(QVUserAccount::currentAccount().dailyPlanCompleteDate().isNull());
        // The damaged file does not block later writes: a date one second after the start of 1970
        // replaces it.
        QVUserAccount::currentAccount().setDailyPlanCompleteDate(QVDate::fromTimeIntervalSince1970(1.0));
        QVERIFY(readAll(QVUserCurrentStateFileName).contains("<date>1970-01-01T00:00:01Z</date>"));
    }

    // ---- Wiping local data --------------------------------------------------------------

    void clearLocalDatabaseEmptiesEveryTable()
    {
        makeUserTables(true);
        QVERIFY(QVUserAccount::clearLocalDatabase());
        // A sample of the tables, some spelled in another case than they were created with, which
        // SQLite accepts as the same names.
        for (const char *table : {"zaudio", "ZDailyReview", "zerror", "zexception", "zoperationlogs", "ZUserAvatars", "ztask"})
            QCOMPARE(rowCount(table), 0);
    }

    void clearLocalDatabaseRollsBackWhenATableFails()
    {
        makeUserTables(false);   // no zerror
        const LogMark mark;
        QVERIFY(!QVUserAccount::clearLocalDatabase());
        // 1 is SQLite's general error code, the one it gives for a missing table.
        QVERIFY(mark.newText().contains(QStringLiteral("Err 1: no such table: zerror")));
        // Tables emptied before the wipe reached zerror must have their two rows again, so the
        // deletes have to be one transaction.
        for (const char *table : {"zaudio", "zbox", "ztask", "ZUserAvatars"})
            QCOMPARE(rowCount(table), 2);
    }

    void clearLocalDatabaseWithoutDatabase()
    {
        // An empty path leaves the manager without a connection, and the wipe must then fail with
        // a log line and not use a null database.
        SQLiteManager::sharedInstance().setDatabaseFilepath(QString());
        const LogMark mark;
        QVERIFY(!QVUserAccount::clearLocalDatabase());
        QVERIFY(mark.newText().contains(QStringLiteral("QVLogProcessError(db != nullptr)")));
    }

    void cleanAccountDataWipesEverything()
    {
        makeUserTables(true);
        QVUserAccount &account = freshAccountFromService();
        QVERIFY(QVUserAccount::keychainSaveAccount(account.email(), kPassword));
        QVERIFY(account.save());
        QVERIFY(QVUserAccount::updateLastLoginUser());
        // The stores of type 1 and 2 get a key of their own, written to disk. Type 0 already has
        // contents from the account's save().
        for (int type : {1, 2}) {
            auto store = QVPropertyList::sharedInstanceWithType(type);
            store->setInteger(1, QStringLiteral("k"));
            QVERIFY(store->synchronize());
        }
        // The three entries are the password, the server token and the calendar token.
        QVERIFY(m_keychain->count() == 3);
        RecordingObserver observer;
        // Added after the preparation, so that only calls caused by the wipe are recorded.
        QVUserAccount::addObserver(&observer);

        QVUserAccount::cleanAccountData();

        // Removed before the checks, because a failing check returns from the test at once and
        // would leave a pointer to a destroyed observer registered.
        QVUserAccount::removeObserver(&observer);
        QCOMPARE(rowCount("ztask"), 0);
        QVERIFY(QVUserAccount::lastLoginUserId().isNull());
        QCOMPARE(m_keychain->count(), 0);
        for (int type : {0, 1, 2})
            QVERIFY(QVPropertyList::sharedInstanceWithType(type)->propertyDict().isEmpty());
        // The first loop looked at the stores in memory. After the reset they are made anew, so
        // the second loop shows that the files hold nothing either.
        QVPropertyList::sharedInstanceReset();
        for (int type : {0, 1, 2})
            QVERIFY(QVPropertyList::sharedInstanceWithType(type)->propertyDict().isEmpty());
        QVERIFY(QVUserAccount::currentAccount().email().isNull());
        // The single call means that the wipe announces itself once, not property by property.
        QCOMPARE(observer.calls.size(), 1);
        QVERIFY(!QVUserAccount::hasLoggedIn());
    }
};

// The include below is needed because the class with Q_OBJECT is declared in a .cpp file, so its
// moc output must be compiled together with it.
QUORVA_TEST_MAIN(TestQVUserAccount)
#include "tst_QVUserAccount.moc"
