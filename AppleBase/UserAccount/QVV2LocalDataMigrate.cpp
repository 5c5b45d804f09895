/*
 * Moves a previous version's sync choice and its recorded changes into the signed-in user's
 * stores, once. migrateForSignedInUser() leads: it tests the mark and the user id, writes the
 * settings, runs the replay and sets the mark only after the replay has succeeded. The replay
 * reads operations page by page and hands each to an upgrade function chosen by item type. Those
 * functions differ in reader and table but share replay(), which takes the object from the older
 * file and writes to the current database. One kept connection serves the older file, and one
 * transaction spans all the writes.
 */
#include "QVV2LocalDataMigrate.h"

#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVDatabase.h"
#include "QVKeys.h"
#include "QVOperation.h"
#include "QVOperationTransaction.h"
#include "QVReportLog.h"
#include "QVV2DBSchemaUpgrade.h"
#include "SubTask.h"
#include "Tag.h"
#include "Task.h"
#include "TaskComment.h"
#include "QVLog.h"
#include "QVPropertyList.h"
#include "QVStandardPaths.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>

#include <memory>

namespace {

// What the previous version left in the user defaults; only read here.
const QString kPreviousUserId = QStringLiteral("quorva_userinfo_userid");
const QString kPreviousUserEmail = QStringLiteral("quorva_userinfo_username");
const QString kPreviousAutoSync = QStringLiteral("quorva_auto_sync_takes_place");
constexpr qint64 kPreviousAutoSyncWifiOnly = 1;

// The older database numbers the item kinds as we do, but for the filter: 1 there (a box here).
constexpr qint32 kOlderItemFilter = 1;

using Operation = QVOperationLegacyUpgrade::Operation;

// The pattern of every replay: read the object's state from the older file, give it the dates it
// lacks, store it and append the operation. `fix` makes a last change to the object before it is
// stored; `appendItemType` is the item type under which the operation is appended.
template <class Object>
bool replay(const Operation &op, const std::function<std::shared_ptr<Object>(bool *failed)> &read,
            const std::function<bool(const QVDatabase &, const std::shared_ptr<Object> &)> &store,
            const std::function<void(Object &)> &fix = {}, std::optional<qint32> appendItemType = std::nullopt)
{
    // A null object alone cannot tell a missing row from an unreadable file, so the reader reports
    // the latter through `failed`. An unreadable file stops the whole replay; a missing object
    // costs only this change.
    bool failed = false;
    const std::shared_ptr<Object> object = read(&failed);
    if (!QVLogProcessError(!failed))
        return false;
    if (!object) {
        QVLogWarning(QStringLiteral("can not find object with op:%1").arg(QVOperationLegacyUpgrade::description(op)));
        return true;
    }
    // The creation date must be settled first, because the update date falls back on it. An object
    // with neither date gets the operation's time for both; one that has only a creation date gets
    // that date as its update date, not the operation's time.
    if (object->created().isNull())
        object->setCreated(op.created);
    if (object->updated().isNull())
        object->setUpdated(object->created());
    if (fix)
        fix(*object);
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!QVLogProcessError(database != nullptr))
        return false;
    // Leaving before the append keeps the two stores in step: a change whose object state was not
    // stored adds no operation to the log.
    if (!store(*database, object))
        return true;   // the table logged why; only this change is dropped

    // The operation keeps the time at which the change was first recorded, not the time of the
    // replay. Its item type stays the older number unless the caller gives another.
    QVOperation operation(op.opType, appendItemType.value_or(op.itemType), op.uuid, op.extraId, op.created);
    operation.setRelatedData(op.relatedData);
    // Announced when the replay's transaction has committed.
    return QVLogProcessError(QVOperation::appendOpLog(operation));
}

// Hands out a reference to the pointer itself, so that db1_0() can fill and closeDB1_0() can empty
// the same one. It is null until the first successful opening.
std::unique_ptr<SQLite::Database> &olderConnection()
{
    static std::unique_ptr<SQLite::Database> connection;
    return connection;
}

} // namespace

bool QVV2LocalDataMigrate::isUpgraded()
{
    return QVUserDefaults::standardUserDefaults().boolForKey(QVKeyUpgradeMarkV40);
}

bool QVV2LocalDataMigrate::setUpgraded()
{
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(true, QVKeyUpgradeMarkV40);
    return defaults.synchronize();
}

// Both ways of having no user give a null string, because the callers test isNull(). A stored text
// of blanks would pass that test if it were returned as it is.
QString QVV2LocalDataMigrate::upgradingUserId()
{
    if (isUpgraded())
        return {};
    const QString userId = QVUserDefaults::standardUserDefaults().stringForKey(kPreviousUserId);
    return isBlank(userId) ? QString() : userId;
}

QString QVV2LocalDataMigrate::upgradingUserEmail()
{
    if (isUpgraded() || upgradingUserId().isNull())
        return {};
    const QString email = QVUserDefaults::standardUserDefaults().stringForKey(kPreviousUserEmail);
    return isBlank(email) ? QString() : email;
}

bool QVV2LocalDataMigrate::migrateSettings()
{
    const qint64 autoSync = QVUserDefaults::standardUserDefaults().integerForKey(kPreviousAutoSync);
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (!QVLogProcessError(settings != nullptr))
        return false;
    settings->setObject(autoSync == kPreviousAutoSyncWifiOnly ? QVStrSyncUnderNetworkWifi : QVStrSyncUnderNetworkAny,
                        QVKeyAutoSyncNetWorkCondition);
    QVUserAccount::currentAccount().save();
    return settings->synchronize();
}

QString QVV2LocalDataMigrate::db1_0Path()
{
    return QDir(QVStandardPaths::quorvaDirectory()).filePath(QStringLiteral("Quorva.sqlite"));
}

bool QVV2LocalDataMigrate::isDB1_0Validate()
{
    return QFileInfo::exists(db1_0Path());
}

SQLite::Database *QVV2LocalDataMigrate::db1_0()
{
    std::unique_ptr<SQLite::Database> &connection = olderConnection();
    if (connection)
        return connection.get();
    bool bRetCode = true;
    try {
        // When the constructor throws, the assignment never happens and `connection` stays null,
        // so a failure is not remembered. The create flag lets SQLite make an absent file, which
        // is why the migration asks isDB1_0Validate() before it comes here.
        connection = std::make_unique<SQLite::Database>(
            QFile::encodeName(db1_0Path()).toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
    } catch (const std::exception &error) {
        QVLogError(QStringLiteral("Cannot open the older database: %1").arg(QString::fromUtf8(error.what())));
        bRetCode = false;
    }
    QVLogProcessError(bRetCode);
    return connection.get();
}

// A pointer obtained earlier from db1_0() dangles after this call and must not be used again.
void QVV2LocalDataMigrate::closeDB1_0()
{
    olderConnection().reset();
}

bool QVV2LocalDataMigrate::migrateModifiedDataToV4()
{
    if (!isDB1_0Validate())
        return true;
    SQLite::Database *db = db1_0();
    if (!QVLogProcessError(db))
        return false;
    return migrateModifiedDataToV4(*db);
}

bool QVV2LocalDataMigrate::migrateModifiedDataToV4(SQLite::Database &db1_0)
{
    // This changes the older file itself, before the transaction begins, so a later rollback does
    // not undo it. A new attempt then starts from the file as this step left it.
    bool bRetCode = QVV2DBSchemaUpgrade::upgradeDatabaseSchema(db1_0);
    if (!QVLogProcessError(bRetCode))
        return false;

    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!QVLogProcessError(database != nullptr))
        return false;
    // Nothing of a replay that cannot finish stays in the user's database, and nothing of it is
    // announced before it is all stored.
    QVOperationTransaction transaction;
    if (!QVLogProcessError(transaction.isActive()))
        return false;

    // `next` is the lowest row id still to be read. If a page ends with row 57, the following read
    // starts at 58; gaps between ids do no harm. Only an empty page ends the loop, so a short page
    // is followed by one more read.
    qint64 next = 1;
    for (;;) {
        const std::optional<QList<Operation>> oplist =
            QVOperationLegacyUpgrade::findOperationsFromPk(next, kPageSize, db1_0);
        // No value means that the read failed, while an empty list means that no operations are
        // left. Taking the first for the second would commit half a replay and let the mark be
        // set.
        if (!QVLogProcessError(oplist.has_value())) {
            transaction.rollback();
            return false;
        }
        if (oplist->isEmpty())
            break;
        for (const Operation &op : *oplist) {
            // Advancing before the switch counts skipped kinds and dropped changes too. Otherwise
            // a page made up only of those would be read again forever.
            next = std::max(next, op.localId + 1);
            bool replayed = true;
            switch (op.itemType) {
            // The older number has to be matched here, since 1 stands for another kind in the
            // current numbering; upgradeFilter() translates it when it appends.
            case kOlderItemFilter: replayed = upgradeFilter(op, db1_0); break;
            case ItemTypeTag: replayed = upgradeTag(op, db1_0); break;
            case ItemTypeContext: replayed = upgradeContext(op, db1_0); break;
            case ItemTypeGoal: replayed = upgradeGoal(op, db1_0); break;
            case ItemTypeSubTask: replayed = upgradeSubTask(op, db1_0); break;
            case ItemTypeProject: replayed = upgradeProject(op, db1_0); break;
            case ItemTypeTask: replayed = upgradeTask(op, db1_0); break;
            case ItemTypeComment: replayed = upgradeTaskComment(op, db1_0); break;
            default: break;   // nothing of this kind is carried over
            }
            if (!replayed) {
                transaction.rollback();
                return false;
            }
        }
    }
    // The commit's result is the answer, so a failed commit also keeps the mark from being set.
    return QVLogProcessError(transaction.commit());
}

bool QVV2LocalDataMigrate::upgradeFilter(const Operation &op, SQLite::Database &db)
{
    // The empty braces stand for `fix`, so that the last argument can be given: an operation read
    // with item type 1 is appended with ItemTypeFilter.
    return replay<Filter>(
        op, [&](bool *failed) { return QVDBFilter::findFilter(op.uuid, db, failed); },
        [](const QVDatabase &database, const FilterPtr &filter) { return database.dbFilter().save(filter, false); }, {}, ItemTypeFilter);
}

bool QVV2LocalDataMigrate::upgradeTag(const Operation &op, SQLite::Database &db)
{
    // The reader gets the older connection and the writer the current database, each as an
    // argument, which keeps the two files apart. Capturing by reference is enough because replay()
    // calls the reader before it returns. Without a fifth argument the operation keeps its item
    // type.
    return replay<Tag>(
        op, [&](bool *failed) { return QVDBTag::findTag(op.uuid, db, failed); },
        [](const QVDatabase &database, const TagPtr &tag) { return database.dbTag().save(tag, false); });
}

bool QVV2LocalDataMigrate::upgradeContext(const Operation &op, SQLite::Database &db)
{
    return replay<Context>(
        op, [&](bool *failed) { return QVDBContext::findContext(op.uuid, db, failed); },
        [](const QVDatabase &database, const ContextPtr &context) { return database.dbContext().save(context, false); });
}

bool QVV2LocalDataMigrate::upgradeGoal(const Operation &op, SQLite::Database &db)
{
    return replay<Goal>(
        op, [&](bool *failed) { return QVDBGoal::findGoal(op.uuid, db, failed); },
        [](const QVDatabase &database, const GoalPtr &goal) { return database.dbGoal().save(goal, false); });
}

bool QVV2LocalDataMigrate::upgradeSubTask(const Operation &op, SQLite::Database &db)
{
    return replay<SubTask>(
        op, [&](bool *failed) { return QVDBSubtask::findSubTask(op.uuid, db, failed); },
        [](const QVDatabase &database, const SubTaskPtr &subtask) { return database.dbSubTask().save(subtask, false); });
}

bool QVV2LocalDataMigrate::upgradeProject(const Operation &op, SQLite::Database &db)
{
    return replay<Project>(
        op, [&](bool *failed) { return QVDBProject::findProject(op.uuid, db, failed); },
        [](const QVDatabase &database, const ProjectPtr &project) { return database.dbProject().save(project, false); });
}

// Tasks are the one kind with a `fix`. It runs once the missing dates are filled in and before the
// save, so the corrected repeater value is what gets stored.
bool QVV2LocalDataMigrate::upgradeTask(const Operation &op, SQLite::Database &db)
{
    // An instance of a repeating task is found by its date, the operation's extra id.
    return replay<Task>(
        op, [&](bool *failed) { return QVDBTask::findTask(op.uuid, op.extraId, db, failed); },
        [](const QVDatabase &database, const TaskPtr &task) { return database.dbTask().save(task, false); },
        [](Task &task) { task.fixMonthlyRepeaterDateValue(); });
}

bool QVV2LocalDataMigrate::upgradeTaskComment(const Operation &op, SQLite::Database &db)
{
    return replay<TaskComment>(
        op, [&](bool *failed) { return QVDBTaskComment::findTaskComment(op.uuid, db, failed); },
        [](const QVDatabase &database, const TaskCommentPtr &comment) { return database.dbComment().save(comment, false); });
}

QVV2LocalDataMigrate::Outcome QVV2LocalDataMigrate::migrateForSignedInUser(const QString &signedInUserId)
{
    // The null test is needed beside the comparison: with no previous user, an empty
    // `signedInUserId` would compare equal to the null id and start a migration.
    if (isUpgraded() || upgradingUserId().isNull() || upgradingUserId() != signedInUserId)
        return Outcome::NotDue;
    // The settings lie outside the replay's transaction and stay moved even if it fails. The next
    // attempt derives them again from the previous version's value, which is only read here.
    migrateSettings();
    if (migrateModifiedDataToV4()) {
        // Setting the mark any earlier would turn a failed replay into a final one, because the
        // test at the top would then answer NotDue at each later sign-in.
        setUpgraded();
        return Outcome::Migrated;
    }
    QVReportLog(QStringLiteral("app"), QStringLiteral("Upgrade exist user data from v2 failed"), QStringLiteral(""));
    return Outcome::Failed;
}
