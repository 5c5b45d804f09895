#include "DatabaseTestFixture.h"

#include "QVDBAudio.h"
#include "QVDBBox.h"
#include "QVDBContact.h"
#include "QVDBContext.h"
#include "QVDBDailyReview.h"
#include "QVDBFilter.h"
#include "QVDBGoal.h"
#include "QVDBGuideTip.h"
#include "QVDBNotice.h"
#include "QVDBProject.h"
#include "QVDBSubtask.h"
#include "QVDBTag.h"
#include "QVDBTask.h"
#include "QVDBTaskComment.h"
#include "QVDBUserAvatar.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <functional>
#include <optional>
#include <sqlite3.h>

// What every table class of the user's store promises, checked on each of them through the same
// steps: a save updates the row of its key when there is one and inserts it otherwise, a failed
// write changes nothing and leaves a report under the table's category, a failed existence test
// never inserts a second row, and without a connection every operation answers its failure value.

using namespace DatabaseTest;

namespace {

// One table class seen through what the contract needs: an entity made from a key and one text
// field (its title or the nearest thing to one), saved, found by key and destroyed through the
// class's own operations.
struct TableContract
{
    QString name;
    QString table;
    QString keyColumn;
    QString valueColumn;     // the column of the text field
    QString category;        // of the local error reports of failed writes
    QString keyPrefix;       // keys are the prefix and a digit
    bool hasFromServer = true;
    std::function<bool(const QString &key, const QString &value, quint64 usn, bool fromServer)> save;
    // The text field of the entity the class's finder gives for the key; none when it finds none.
    std::function<std::optional<QString>(const QString &key)> find;
    // Empty for a class that removes no row.
    std::function<bool(const QString &key)> destroy;

    QString key(int n) const { return keyPrefix + QString::number(n); }
};

// The task's own finder takes the repeat number; the contract uses plain tasks.
TaskPtr findByKey(const QVDBTask &table, const QString &key)
{
    return table.findById(key, QString());
}

template <class Table>
auto findByKey(const Table &table, const QString &key)
{
    return table.findById(key);
}

// A table class keyed by the entity's uuid, with save(entity, fromServer), findById and
// destroy(entity).
template <class Entity, class Table>
TableContract uuidTable(const char *name, const char *table, const char *valueColumn, const char *category,
                        const Table &(QVDatabase::*tableOf)() const, void (*setValue)(Entity &, const QString &),
                        QString (*value)(const Entity &))
{
    const auto make = [setValue](const QString &key, const QString &text, quint64 usn) {
        auto entity = std::make_shared<Entity>();
        entity->setUuid(key);
        entity->setSerialNo(usn);
        setValue(*entity, text);
        return entity;
    };
    TableContract contract;
    contract.name = QString::fromLatin1(name);
    contract.table = QString::fromLatin1(table);
    contract.keyColumn = QStringLiteral("ZUUID");
    contract.valueColumn = QString::fromLatin1(valueColumn);
    contract.category = QString::fromLatin1(category);
    contract.keyPrefix = QStringLiteral("K-");
    contract.save = [make, tableOf](const QString &key, const QString &text, quint64 usn, bool fromServer) {
        return (QVDatabase::current().get()->*tableOf)().save(make(key, text, usn), fromServer);
    };
    contract.find = [tableOf, value](const QString &key) -> std::optional<QString> {
        const auto entity = findByKey((QVDatabase::current().get()->*tableOf)(), key);
        if (!entity)
            return std::nullopt;
        return value(*entity);
    };
    contract.destroy = [make, tableOf](const QString &key) {
        return (QVDatabase::current().get()->*tableOf)().destroy(make(key, QString(), 0));
    };
    return contract;
}

QList<TableContract> makeContracts()
{
    QList<TableContract> contracts;
    contracts << uuidTable<Box>(
        "box", "zbox", "ZGROUPBY", "box", &QVDatabase::dbBox,
        [](Box &box, const QString &text) {
            box.setType(QVBoxTypeNext);
            box.setGroupBy(text);
        },
        [](const Box &box) { return box.groupBy(); });
    contracts << uuidTable<Filter>(
        "filter", "zfilter", "ZNAME", "filter", &QVDatabase::dbFilter,
        [](Filter &filter, const QString &text) { filter.setTitle(text); },
        [](const Filter &filter) { return filter.title(); });
    contracts << uuidTable<Goal>(
        "goal", "zgoal", "ZTITLE", "goal", &QVDatabase::dbGoal,
        [](Goal &goal, const QString &text) { goal.setTitle(text); }, [](const Goal &goal) { return goal.title(); });
    contracts << uuidTable<Project>(
        "project", "zproject", "ZNAME", "project", &QVDatabase::dbProject,
        [](Project &project, const QString &text) { project.setTitle(text); },
        [](const Project &project) { return project.title(); });
    contracts << uuidTable<Task>(
        "task", "ztask", "ZTITLE", "task", &QVDatabase::dbTask,
        [](Task &task, const QString &text) { task.setTitle(text); }, [](const Task &task) { return task.title(); });
    contracts << uuidTable<Context>(
        "context", "zcontext", "ZNAME", "context", &QVDatabase::dbContext,
        [](Context &context, const QString &text) { context.setTitle(text); },
        [](const Context &context) { return context.title(); });
    contracts << uuidTable<Notice>(
        "notice", "znotice", "ZTITLE", "notice", &QVDatabase::dbNotice,
        [](Notice &notice, const QString &text) {
            notice.setType(QStringLiteral("FORWARD"));   // a type the finder shows
            notice.setTitle(text);
        },
        [](const Notice &notice) { return notice.title(); });
    contracts << uuidTable<TaskComment>(
        "task comment", "ztaskcomment", "ZCONTENT", "comment", &QVDatabase::dbComment,
        [](TaskComment &comment, const QString &text) {
            comment.setTaskId(QStringLiteral("T-1"));
            comment.setContent(text);
        },
        [](const TaskComment &comment) { return comment.content(); });
    contracts << uuidTable<Tag>(
        "tag", "ztag", "ZNAME", "tag", &QVDatabase::dbTag, [](Tag &tag, const QString &text) { tag.setTitle(text); },
        [](const Tag &tag) { return tag.title(); });
    contracts << uuidTable<SubTask>(
        "subtask", "zsubtask", "ZTITLE", "subtask", &QVDatabase::dbSubTask,
        [](SubTask &subtask, const QString &text) {
            subtask.setTaskId(QStringLiteral("T-1"));
            subtask.setTitle(text);
        },
        [](const SubTask &subtask) { return subtask.title(); });
    contracts << uuidTable<Audio>(
        "audio note", "zaudio", "zurl", "audio", &QVDatabase::dbAudio,
        [](Audio &audio, const QString &text) {
            audio.setTaskId(QStringLiteral("T-1"));
            audio.setDownloadURL(text);
        },
        [](const Audio &audio) { return audio.downloadURL(); });
    contracts << uuidTable<Contact>(
        "contact", "zcontact", "ZNAME", "contact", &QVDatabase::dbContact,
        [](Contact &contact, const QString &text) { contact.setName(text); },
        [](const Contact &contact) { return contact.name(); });
    contracts << uuidTable<GuideTip>(
        "guide tip", "zguidetip", "ZCONTENT", "guideTip", &QVDatabase::dbGuideTip,
        [](GuideTip &tip, const QString &text) { tip.setContent(text); },
        [](const GuideTip &tip) { return tip.content(); });

    // Keyed by the user id; no sequence number, so no fromServer flag.
    TableContract avatar;
    avatar.name = QStringLiteral("user avatar");
    avatar.table = QStringLiteral("zuseravatars");
    avatar.keyColumn = QStringLiteral("ZUSER_ID");
    avatar.valueColumn = QStringLiteral("zimageid");
    avatar.category = QStringLiteral("useravatar");
    avatar.keyPrefix = QStringLiteral("U-");
    avatar.hasFromServer = false;
    avatar.save = [](const QString &key, const QString &text, quint64, bool) {
        auto entity = std::make_shared<UserAvatar>();
        entity->setUserId(key);
        entity->setImageId(text);
        return QVDatabase::current()->dbUserAvatar().save(entity);
    };
    avatar.find = [](const QString &key) -> std::optional<QString> {
        const UserAvatarPtr entity = QVDatabase::current()->dbUserAvatar().findByUserId(key);
        return entity ? std::optional<QString>(entity->imageId()) : std::nullopt;
    };
    avatar.destroy = [](const QString &key) { return QVDatabase::current()->dbUserAvatar().destroyWithUserId(key); };
    contracts << avatar;

    // Keyed by the day ("yyyymmdd"); no operation removes a row.
    TableContract review;
    review.name = QStringLiteral("daily review");
    review.table = QStringLiteral("zdailyreview");
    review.keyColumn = QStringLiteral("ZDATE");
    review.valueColumn = QStringLiteral("ZNOTES");
    review.category = QStringLiteral("dailyreview");
    review.keyPrefix = QStringLiteral("2026102");
    review.save = [](const QString &key, const QString &text, quint64 usn, bool fromServer) {
        auto entity = std::make_shared<DailyReview>();
        entity->setDate(key);
        entity->setNotes(text);
        entity->setSerialNo(usn);
        return QVDatabase::current()->dbDailyReview().save(entity, fromServer);
    };
    review.find = [](const QString &key) -> std::optional<QString> {
        const DailyReviewPtr entity = QVDatabase::current()->dbDailyReview().findByDateString(key);
        return entity ? std::optional<QString>(entity->notes()) : std::nullopt;
    };
    contracts << review;
    return contracts;
}

const QList<TableContract> &contracts()
{
    static const QList<TableContract> all = makeContracts();
    return all;
}

const TableContract &contractNamed(const QString &name)
{
    for (const TableContract &contract : contracts()) {
        if (contract.name == name)
            return contract;
    }
    qFatal("no table contract named %s", qPrintable(name));
}

// The forms of saving a class offers: from the server and local, or the one save it has.
QList<std::pair<QString, bool>> saveForms(const TableContract &contract)
{
    if (!contract.hasFromServer)
        return {{QString(), false}};
    return {{QStringLiteral(", from the server"), true}, {QStringLiteral(", local"), false}};
}

// One row per table class and form of saving, with the columns "table" and "fromServer".
void addTableRows()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("fromServer");
    for (const TableContract &contract : contracts()) {
        for (const auto &[suffix, fromServer] : saveForms(contract))
            QTest::newRow(qPrintable(contract.name + suffix)) << contract.name << fromServer;
    }
}

SQLite::Database &connection()
{
    return *SQLiteManager::sharedInstance().db();
}

// Interrupts the SELECT statements of the store's own connection while armed: a trace hook notes
// which statement is running and the progress handler, called as it runs, stops a SELECT.
class SelectInterruption
{
public:
    explicit SelectInterruption(sqlite3 *handle) : m_handle(handle)
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &SelectInterruption::traced, this);
        sqlite3_progress_handler(m_handle, 1, &SelectInterruption::progress, this);
    }
    ~SelectInterruption()
    {
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
        sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    }
    SelectInterruption(const SelectInterruption &) = delete;
    SelectInterruption &operator=(const SelectInterruption &) = delete;

    void setArmed(bool armed) { m_armed = armed; }
    int interruptions() const { return m_interruptions; }

private:
    static int traced(unsigned event, void *context, void *, void *detail)
    {
        auto *self = static_cast<SelectInterruption *>(context);
        // A statement starts (its text), or one ended: nothing runs until the next starts.
        self->m_selectRunning =
            event == SQLITE_TRACE_STMT
            && QByteArray(static_cast<const char *>(detail)).trimmed().toLower().startsWith("select");
        return 0;
    }

    static int progress(void *context)
    {
        auto *self = static_cast<SelectInterruption *>(context);
        if (!self->m_armed || !self->m_selectRunning)
            return 0;
        ++self->m_interruptions;
        return 1;
    }

    sqlite3 *m_handle;
    bool m_armed = false;
    bool m_selectRunning = false;
    int m_interruptions = 0;
};

} // namespace

class TestQVDBTableContract : public QObject
{
    Q_OBJECT

    QString m_path;

    // Every row of the table, in the order stored, read on a connection of its own.
    QStringList tableRows(const TableContract &contract) const
    {
        return queryPlain(m_path, QStringLiteral("select * from %1 order by Z_PK").arg(contract.table));
    }

    // "Z_PK|value" of each row with that key.
    QStringList rowsOfKey(const TableContract &contract, const QString &key) const
    {
        return queryPlain(m_path, QStringLiteral("select Z_PK, %1 from %2 where %3 = '%4' order by Z_PK")
                                      .arg(contract.valueColumn, contract.table, contract.keyColumn, key));
    }

    QString reportsUnder(const QString &category) const
    {
        const QString sql = QStringLiteral("select zexception from zexception where zrestype = '%1'").arg(category);
        return queryPlain(m_path, sql).join(QLatin1Char('\n'));
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        // Each row stores many small transactions; durability on disk is not under test here.
        QVERIFY(SQLiteManager::executeUpdate(connection(), QStringLiteral("PRAGMA synchronous = OFF")));
    }

    void cleanup() { UnInitQuorvaLog(); }

    void saveUpdatesInPlaceAndDestroyRemoves_data() { addTableRows(); }

    void saveUpdatesInPlaceAndDestroyRemoves()
    {
        QFETCH(QString, table);
        QFETCH(bool, fromServer);
        const TableContract &contract = contractNamed(table);
        const QString key = contract.key(1);
        const QString other = contract.key(2);

        QVERIFY(contract.save(other, QStringLiteral("other"), 3, fromServer));
        QVERIFY(contract.save(key, QStringLiteral("first"), 7, fromServer));
        const QStringList inserted = rowsOfKey(contract, key);
        QCOMPARE(inserted.size(), 1);
        QVERIFY(inserted.first().endsWith(QStringLiteral("|first")));
        QCOMPARE(contract.find(key).value_or(QStringLiteral("<none>")), QStringLiteral("first"));

        // The same row (same Z_PK) takes the new value; no second row appears.
        QVERIFY(contract.save(key, QStringLiteral("second"), 8, fromServer));
        QCOMPARE(rowsOfKey(contract, key),
                 QStringList{inserted.first().section(QLatin1Char('|'), 0, 0) + QStringLiteral("|second")});
        QCOMPARE(contract.find(key).value_or(QStringLiteral("<none>")), QStringLiteral("second"));
        QCOMPARE(contract.find(other).value_or(QStringLiteral("<none>")), QStringLiteral("other"));

        // The daily review table has no operation that removes a row.
        if (!contract.destroy)
            return;
        QVERIFY(contract.destroy(key));
        QVERIFY(rowsOfKey(contract, key).isEmpty());
        QVERIFY(!contract.find(key).has_value());
        QCOMPARE(rowsOfKey(contract, other).size(), 1);
        QVERIFY(!SQLiteManager::isInTransaction(connection()));
    }

    // A server save writes its sequence number; a local save of the row keeps it.
    void sequenceNumberComesOnlyFromTheServer_data()
    {
        QTest::addColumn<QString>("table");
        for (const TableContract &contract : contracts()) {
            // The avatar table has no sequence number.
            if (contract.hasFromServer)
                QTest::newRow(qPrintable(contract.name)) << contract.name;
        }
    }

    void sequenceNumberComesOnlyFromTheServer()
    {
        QFETCH(QString, table);
        const TableContract &contract = contractNamed(table);
        const QString key = contract.key(1);
        const auto stored = [&] {
            return queryPlain(m_path, QStringLiteral("select ZUSN, %1 from %2 where %3 = '%4'")
                                          .arg(contract.valueColumn, contract.table, contract.keyColumn, key));
        };
        QVERIFY(contract.save(key, QStringLiteral("server"), 8, true));
        QCOMPARE(stored(), QStringList{QStringLiteral("8|server")});
        QVERIFY(contract.save(key, QStringLiteral("local"), 9, false));
        QCOMPARE(stored(), QStringList{QStringLiteral("8|local")});
        QVERIFY(contract.save(key, QStringLiteral("server again"), 10, true));
        QCOMPARE(stored(), QStringList{QStringLiteral("10|server again")});
    }

    // A write refused by a trigger answers false and changes no row; its report, made while the
    // transaction was open, is stored once the transaction has ended, rolled back or not.
    void failedWriteChangesNothingAndIsReported_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("callersTransaction");
        for (const TableContract &contract : contracts()) {
            for (const auto &[suffix, fromServer] : saveForms(contract)) {
                for (const char *write : {"insert", "update"}) {
                    for (const bool callers : {false, true}) {
                        QTest::newRow(qPrintable(QStringLiteral("%1%2, %3 fails%4")
                                                     .arg(contract.name, suffix, QLatin1String(write),
                                                          callers ? QStringLiteral(", caller's transaction")
                                                                  : QString())))
                            << contract.name << fromServer << QString::fromLatin1(write) << callers;
                    }
                }
            }
        }
    }

    void failedWriteChangesNothingAndIsReported()
    {
        QFETCH(QString, table);
        QFETCH(bool, fromServer);
        QFETCH(QString, write);
        QFETCH(bool, callersTransaction);
        const TableContract &contract = contractNamed(table);
        QVERIFY(contract.save(contract.key(1), QStringLiteral("before"), 7, fromServer));
        SQLite::Database &db = connection();
        QVERIFY(SQLiteManager::executeUpdate(db, QStringLiteral("create trigger injected before %1 on %2 "
                                                                 "begin select raise(abort, 'injected'); end")
                                                      .arg(write, contract.table)));
        const QStringList before = tableRows(contract);
        // An insert is refused for a new key, an update for the stored one.
        const QString key = contract.key(write == QLatin1String("insert") ? 2 : 1);

        if (callersTransaction) {
            QVERIFY(SQLiteManager::executeUpdate(db, QStringLiteral("create table zcallerwork (x integer)")));
            QVERIFY(SQLiteManager::executeUpdate(db, QStringLiteral("begin transaction")));
            QVERIFY(SQLiteManager::executeUpdate(db, QStringLiteral("insert into zcallerwork values (1)")));
        }
        QVERIFY(!contract.save(key, QStringLiteral("after"), 8, fromServer));
        if (callersTransaction) {
            // Left open for the caller, with the caller's own work and nothing of the save.
            QVERIFY(SQLiteManager::isInTransaction(db));
            QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zcallerwork")), 1);
            const QString savedRows = QStringLiteral("select count(*) from %1 where %2 = 'after'");
            QCOMPARE(SQLiteManager::countWithSql(savedRows.arg(contract.table, contract.valueColumn)), 0);
            QVERIFY(SQLiteManager::executeUpdate(db, QStringLiteral("rollback transaction")));
            // A caller ending its transaction by itself hands on the held reports, as QVDBTransaction
            // does when it ends.
            QVReportLogFlushPending();
            QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zcallerwork")), 0);
        }
        QVERIFY(!SQLiteManager::isInTransaction(db));
        QCOMPARE(tableRows(contract), before);
        QCOMPARE(contract.find(contract.key(1)).value_or(QStringLiteral("<none>")), QStringLiteral("before"));
        QVERIFY(reportsUnder(contract.category).contains(QStringLiteral("injected")));
    }

    // Only the SELECT statements fail, so the save's existence test cannot answer. A save that took
    // that for "no row" would insert a second row for the key; it must answer false instead.
    void failedExistenceTestNeverInserts_data() { addTableRows(); }

    void failedExistenceTestNeverInserts()
    {
        QFETCH(QString, table);
        QFETCH(bool, fromServer);
        const TableContract &contract = contractNamed(table);
        const QString key = contract.key(1);
        QVERIFY(contract.save(key, QStringLiteral("before"), 7, fromServer));
        const QStringList before = tableRows(contract);

        bool saved = true;
        int interruptions = 0;
        {
            SelectInterruption interruption(connection().getHandle());
            interruption.setArmed(true);
            saved = contract.save(key, QStringLiteral("after"), 8, fromServer);
            interruption.setArmed(false);
            interruptions = interruption.interruptions();
        }
        QVERIFY(interruptions > 0);
        QVERIFY(!saved);
        QVERIFY(!SQLiteManager::isInTransaction(connection()));
        QCOMPARE(tableRows(contract), before);
        QCOMPARE(rowsOfKey(contract, key).size(), 1);
        QCOMPARE(contract.find(key).value_or(QStringLiteral("<none>")), QStringLiteral("before"));
    }

    // The database path names a folder, which SQLite cannot open as a database.
    void nothingWithoutAConnection_data() { addTableRows(); }

    void nothingWithoutAConnection()
    {
        QFETCH(QString, table);
        QFETCH(bool, fromServer);
        const TableContract &contract = contractNamed(table);
        const QString key = contract.key(1);
        QVERIFY(contract.save(key, QStringLiteral("before"), 7, fromServer));
        const QStringList before = tableRows(contract);

        SQLiteManager &manager = SQLiteManager::sharedInstance();
        const QString path = manager.databaseFilepath();
        {
            const auto restore = qScopeGuard([&] { manager.setDatabaseFilepath(path); });
            manager.setDatabaseFilepath(QFileInfo(m_path).absolutePath());
            QVERIFY(!manager.db());
            QVERIFY(!contract.save(key, QStringLiteral("after"), 8, fromServer));
            QVERIFY(!contract.save(contract.key(2), QStringLiteral("new"), 8, fromServer));
            QVERIFY(!contract.find(key).has_value());
            // The daily review table has no operation that removes a row.
            if (contract.destroy)
                QVERIFY(!contract.destroy(key));
        }
        QVERIFY(!logLines(QStringLiteral("QVLogProcessError(db != nil)")).isEmpty());
        QCOMPARE(tableRows(contract), before);
        QCOMPARE(contract.find(key).value_or(QStringLiteral("<none>")), QStringLiteral("before"));
    }
};

QUORVA_TEST_MAIN(TestQVDBTableContract)
#include "tst_QVDBTableContract.moc"
