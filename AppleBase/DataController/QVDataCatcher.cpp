#include "QVDataCatcher.h"

#include "QVDownloadedPage.h"

#include "QVAllDayDates.h"
#include "QVBizTask.h"
#include "QVDBTableAccess.h"
#include "QVDBTransaction.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVOperation.h"
#include "QVReportLog.h"
#include "QVSyncResult.h"
#include "QVUnansweredUpload.h"
#include "QVUserAccount.h"
#include "SQLiteManager.h"

#include "Box.h"
#include "Contact.h"
#include "Context.h"
#include "DailyReview.h"
#include "Filter.h"
#include "Goal.h"
#include "GuideTip.h"
#include "Notice.h"
#include "Project.h"
#include "SubTask.h"
#include "Tag.h"
#include "Task.h"
#include "TaskComment.h"
#include "UserAvatar.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <functional>
#include <optional>
#include <type_traits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const QString kReportCategory = QStringLiteral("app");

// How one kind's step reports and what it does with an empty list.
struct StepTexts {
    QString operation;                 // the step's full name, for reports
    const char *objectCheck = "";      // the condition logged for an unreadable dictionary
    bool emptyOpensTransaction = false;
    QString finalReportFormat = QStringLiteral("%1, %2, %3");   // name (when %1 is used), code, message
    bool finalReportHasName = true;
    bool finalNotesCut = false;        // notes: the cut object's description
    QString cutReport;                 // null: the step's name
};

// One object's writes (removal of its pending operations, store or destroy) as one unit inside
// the kind's transaction: released when they all worked, rolled back when one failed.
class ObjectSavepoint
{
public:
    explicit ObjectSavepoint(SQLite::Database &db)
        : m_db(db), m_active(SQLiteManager::executeUpdate(db, QStringLiteral("savepoint downloaded_object")))
    {
    }
    ~ObjectSavepoint()
    {
        if (m_active)
            end(false);
    }
    bool isActive() const { return m_active; }
    bool end(bool keep)
    {
        m_active = false;
        if (keep)
            return SQLiteManager::executeUpdate(m_db, QStringLiteral("release downloaded_object"));
        SQLiteManager::executeUpdate(m_db, QStringLiteral("rollback to downloaded_object"));
        SQLiteManager::executeUpdate(m_db, QStringLiteral("release downloaded_object"));
        return false;
    }

private:
    SQLite::Database &m_db;
    bool m_active;
};

void logFailedCheck(QVLogCheckForm form, const char *condition)
{
    QVLogCheck(false, form, condition, __FILE__, __LINE__, Q_FUNC_INFO);
}

template <class T>
std::shared_ptr<T> objectOf(const json &dict)
{
    if (!dict.is_object())
        return nullptr;
    try {
        return QVObject::fromDictionary<T>(dict);
    } catch (const std::exception &e) {
        QVLogError(QStringLiteral("unreadable object from the server: %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
}

// The item ids that have pending operations now; none when they cannot be read (every object
// then goes through its removal).
std::optional<QSet<QString>> pendingItemIds()
{
    QSet<QString> ids;
    const QVDBReport report = QVDBReport::ofOperation(QStringLiteral("dioperation"), QStringLiteral("pendingItemIds"));
    const bool ok = QVDBTableAccess::query(QStringLiteral("select distinct ZITEMID from ZOperationLogs"), {},
                                           "resultSet != nil", report,
                                           [&](const QVResultSet &row) { ids.insert(row.stringForColumnIndex(0)); });
    return ok ? std::optional(ids) : std::nullopt;
}

// The repeat numbers of a task's pending operations now (empty for the task itself); none when
// they cannot be read.
std::optional<QSet<QString>> pendingRepeatNosOf(const QString &uuid)
{
    QSet<QString> numbers;
    const QVDBReport report = QVDBReport::ofOperation(QStringLiteral("dioperation"), QStringLiteral("pendingRepeatNos"));
    const bool ok = QVDBTableAccess::query(
        QStringLiteral("select distinct ifnull(ZEXTRAID, '') from ZOperationLogs where ZITEMID = ? and ZITEMTYPE = ?"),
        {uuid, qint32(ItemTypeTask)}, "resultSet != nil", report,
        [&](const QVResultSet &row) { numbers.insert(row.stringForColumnIndex(0)); });
    return ok ? std::optional(numbers) : std::nullopt;
}

void markStorageFailed(QVDataCatcher::Outcome *outcome)
{
    if (outcome)
        outcome->storageFailed = true;
}

// The objects of one step: a list as parsed, or the tasks of a page read from its text.
struct ObjectList {
    const json *list = nullptr;
    const std::vector<QVDownloadedPage::TaskEntry> *tasks = nullptr;

    ObjectList(const json *parsed) : list(parsed) {}
    explicit ObjectList(const std::vector<QVDownloadedPage::TaskEntry> &entries) : tasks(&entries) {}

    qsizetype size() const
    {
        return tasks ? qsizetype(tasks->size()) : list && list->is_array() ? qsizetype(list->size()) : 0;
    }
    template <class T>
    std::shared_ptr<T> object(qsizetype i) const
    {
        if constexpr (std::is_same_v<T, Task>) {
            if (tasks) {
                try {
                    return tasks->at(size_t(i)).task();
                } catch (const std::exception &e) {
                    QVLogError(QStringLiteral("unreadable object from the server: %1").arg(QString::fromUtf8(e.what())));
                    return nullptr;
                }
            }
        }
        return objectOf<T>(list->at(size_t(i)));
    }
};

// The common form of every list step. `key` names the object (empty: unreadable); `apply` answers
// whether the object's writes worked; `afterSuccess` runs once the whole step succeeded and
// committed. Each object is applied inside its own savepoint, so that all its writes are undone
// together, unless `needsUnit` answers false for it: a step whose store of an object is a single
// write, which SQLite undoes by itself when it fails, spares the savepoint (which copies every
// page the object touches) where nothing else is written with it.
template <class T>
bool runStep(const StepTexts &texts, const ObjectList &objects, bool &updated, QVDataCatcher::Outcome *outcome,
             const std::function<QString(const T &)> &key,
             const std::function<bool(const std::shared_ptr<T> &, bool hasPending)> &apply,
             const std::function<void()> &afterSuccess = {},
             const std::function<bool(const T &, bool hasPending)> &needsUnit = {})
{
    updated = false;
    const json *list = objects.list;
    if (!objects.tasks && list && !list->is_array() && !list->is_null())
        QVLogError(QStringLiteral("%1: the list is not an array").arg(texts.operation));
    const qsizetype total = objects.size();
    if (total == 0 && !texts.emptyOpensTransaction)
        return true;

    QElapsedTimer timer;
    timer.start();
    qint64 applied = 0;
    bool result = false;
    std::shared_ptr<T> cutObject;

    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil)) {
        markStorageFailed(outcome);
    } else {
        auto transaction = std::make_unique<QVDBTransaction>(*db);
        bool toFinalCommit = false;
        if (!QVLogProcessError(transaction->isActive())) {
            markStorageFailed(outcome);
        } else {
            // Most objects of a page have no pending operations: their removal is skipped.
            const std::optional<QSet<QString>> pendingIds = total > 0 ? pendingItemIds() : std::nullopt;
            bool broken = false;
            for (qsizetype i = 0; i < total && !broken; ++i) {
                const std::shared_ptr<T> object = objects.template object<T>(i);
                if (!object || key(*object).isEmpty()) {
                    logFailedCheck(QVLogCheckForm::ProcessErrorContinue, texts.objectCheck);
                    continue;
                }
                const bool hasPending = !pendingIds || pendingIds->contains(key(*object));
                std::optional<ObjectSavepoint> savepoint;
                if (!needsUnit || needsUnit(*object, hasPending)) {
                    savepoint.emplace(*db);
                    if (!QVLogProcessErrorContinue(savepoint->isActive())) {
                        markStorageFailed(outcome);
                        continue;
                    }
                }
                const bool bRetCode = apply(object, hasPending);
                if (!QVLogProcessErrorContinue(bRetCode && (!savepoint || savepoint->end(true)))) {
                    markStorageFailed(outcome);
                    continue;
                }
                ++applied;
                if (applied % QVDataCatcher::commitEvery != 0)
                    continue;
                cutObject = object;
                if (!QVLogProcessError(transaction->commit())) {
                    markStorageFailed(outcome);
                    toFinalCommit = true;
                    broken = true;
                    break;
                }
                transaction = std::make_unique<QVDBTransaction>(*db);
                if (!QVLogProcessError(transaction->isActive())) {
                    markStorageFailed(outcome);
                    broken = true;
                }
            }
            if (!broken) {
                result = true;
                toFinalCommit = true;
            }
        }
        if (toFinalCommit) {
            if (!QVLogCheckError(transaction->commit()))
                markStorageFailed(outcome);
            const QVSQLError error = SQLiteManager::connectionError(*db);
            if (error.isSQLiteError()) {
                updated = applied > 0;
                const QString text = texts.finalReportHasName
                                         ? texts.finalReportFormat.arg(texts.operation, QString::number(error.code),
                                                                       error.message)
                                         : texts.finalReportFormat.arg(QString::number(error.code), error.message);
                QVReportLog(kReportCategory, text,
                            texts.finalNotesCut && cutObject ? cutObject->description() : QString());
                markStorageFailed(outcome);
                return false;
            }
        }
    }

    if (total > 0) {
        QVLogInfo(QStringLiteral("total=%1, updated=%2, cost=%3s")
                      .arg(total)
                      .arg(applied)
                      .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 2));
    }
    updated = applied > 0;
    if (!result && cutObject)
        QVReportLog(kReportCategory, texts.cutReport.isNull() ? texts.operation : texts.cutReport,
                    cutObject->description());
    if (result && afterSuccess)
        afterSuccess();
    return result;
}

StepTexts textsOf(const char *operation, const char *objectCheck)
{
    StepTexts texts;
    texts.operation = QString::fromLatin1(operation);
    texts.objectCheck = objectCheck;
    return texts;
}

template <class T>
QString uuidOf(const T &object)
{
    return object.uuid();
}

// How a downloaded copy meets the stored row of its object. The service's version wins: a copy
// whose sequence number is above the row's replaces the row and the operations queued for the
// object are dropped (daily reviews keep theirs), so a change not yet uploaded gives way to the
// newer version another computer made. A copy whose number is not above the row's is a version the
// row holds already (a page fetched again, the cursor moved back, our own upload brought back):
// it changes nothing, neither the row nor its queued operations, except that a copy at the row's
// own number gives the row what the row never received of that version (Held). The one copy above
// the row that is not another computer's is the echo of our own upload whose answer was lost
// (QVUnansweredUpload): it is taken as that answer, so the row takes its number, the sent
// operation leaves the log and the changes queued since stay.
enum class Meet { Replace, Keep, Held, Echo };

// `key`: the row's key (the uuid, a review's date); `extraId`: a task's repeat number. None when
// the row cannot be read (the object is then skipped). An echo comes with the upload it answers.
std::optional<Meet> meetStoredRow(qint32 itemType, const QString &key, const QString &extraId, const QVObject &copy,
                                  bool hasPending, std::optional<QVUnansweredUpload> &echoed)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    std::optional<quint64> storedUsn;
    if (!db || !db->storedUSN(itemType, key, extraId, storedUsn))
        return std::nullopt;
    if (!storedUsn)
        return Meet::Replace;
    if (copy.serialNo() == *storedUsn)
        return Meet::Held;
    if (copy.serialNo() < *storedUsn)
        return Meet::Keep;
    if (hasPending && !copy.deleted().isValid()) {
        echoed = QVUnansweredUpload::load();
        if (echoed && echoed->isEchoedBy(itemType, key, extraId, copy.toDictionary()))
            return Meet::Echo;
    }
    return Meet::Replace;
}

// The echo of the upload whose answer was lost, taken as its answer.
bool takeEcho(const QVUnansweredUpload &awaited, qint32 itemType, const QString &key, const QString &extraId,
              const QVObject &copy)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return false;
    QVLogInfo(QStringLiteral("the pull brought back the upload %1, whose answer was lost: usn %2")
                  .arg(awaited.operation().description())
                  .arg(copy.serialNo()));
    return QVOperation::removeOpLog(awaited.operation()) && db->updateUSN(copy.serialNo(), itemType, key, extraId);
}

// Gives a row what it never received of the version it holds: the media links of a task or
// project stored before the opening added their column to its table (marked, or NULL there). The
// row takes the service's links and keeps those the user added since; its other columns and its
// queued operations stay as they are.
bool takeInUnreceivedFields(const QVObject &copy)
{
    const auto *task = dynamic_cast<const Task *>(&copy);
    const auto *project = dynamic_cast<const Project *>(&copy);
    if (!task && !project)
        return true;
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return false;
    return task ? db->dbTask().takeInServiceMedias(task->uuid(), task->repeatNo(), task->medias())
                : db->dbProject().takeInServiceMedias(project->uuid(), project->medias());
}

// A copy the row holds already (nothing to do but fill what the row never received) or the echo
// of the lost answer settles the object here, with its result; none for a copy that replaces the
// row, which the caller stores.
std::optional<bool> settledWithoutReplacing(qint32 itemType, const QString &key, const QString &extraId,
                                            const QVObject &copy, bool hasPending)
{
    std::optional<QVUnansweredUpload> echoed;
    const std::optional<Meet> meet = meetStoredRow(itemType, key, extraId, copy, hasPending, echoed);
    if (!meet)
        return false;
    if (*meet == Meet::Keep)
        return true;
    if (*meet == Meet::Held)
        return takeInUnreceivedFields(copy);
    if (*meet == Meet::Echo)
        return takeEcho(*echoed, itemType, key, extraId, copy);
    return std::nullopt;
}

// The common store of most kinds: a copy above the row drops the pending operations, then
// destroys a deleted object or stores it as the server's.
template <class T, class Table>
std::function<bool(const std::shared_ptr<T> &, bool)> storeWith(const Table &table, qint32 itemType,
                                                                std::function<bool(const std::shared_ptr<T> &)> removal)
{
    return [&table, itemType, removal](const std::shared_ptr<T> &object, bool hasPending) {
        if (const std::optional<bool> settled =
                settledWithoutReplacing(itemType, object->uuid(), QString(), *object, hasPending))
            return *settled;
        if (hasPending && !QVLogProcessErrorContinue(removal(object)))
            return false;
        return object->deleted().isValid() ? table.destroy(object) : table.save(object, true);
    };
}

bool clearEmptyExtra(const QVObject &object)
{
    return QVOperation::clearOpLogWith(object.uuid(), QString());
}

bool downloadTasks(const ObjectList &list, bool &updated, bool fromCheckout, QVDataCatcher::Outcome *outcome);

bool noDatabase(bool &updated, QVDataCatcher::Outcome *outcome)
{
    updated = false;
    markStorageFailed(outcome);
    return false;
}

} // namespace

QVDataCatcher &QVDataCatcher::sharedInstance()
{
    static QVDataCatcher instance;
    return instance;
}

bool QVDataCatcher::catchMixedObjects(const json *reply, QVSyncResult &result, bool fromCheckout, Outcome *outcome)
{
    return catchObjects(reply, nullptr, result, fromCheckout, outcome);
}

bool QVDataCatcher::catchPage(const QVDownloadedPage &page, QVSyncResult &result, bool fromCheckout, Outcome *outcome)
{
    return catchObjects(&page.members(), page.hasTaskList() ? &page.tasks() : nullptr, result, fromCheckout, outcome);
}

bool QVDataCatcher::catchObjects(const json *reply, const std::vector<QVDownloadedPage::TaskEntry> *tasks,
                                 QVSyncResult &result, bool fromCheckout, Outcome *outcome)
{
    if (!reply || !reply->is_object()) {
        QVReportLog(kReportCategory,
                    QStringLiteral("%1, received empty data from server")
                        .arg(QStringLiteral("-[QVDataCatcher catchMixedObjects:syncResult:fromCheckout:]")),
                    QString());
        return false;
    }
    const auto value = [reply](const char *key) -> const json * {
        const auto it = reply->find(key);
        return it == reply->end() ? nullptr : &*it;
    };
    bool all = true;
    bool updated = false;
    const auto step = [&](bool ok, bool &flag) {
        all = ok && all;
        flag = flag || updated;
    };
    step(onDownloadBoxes(value("boxes"), updated, outcome), result.boxesUpdated);
    step(onDownloadFilters(value("filters"), updated, outcome), result.filtersUpdated);
    step(onDownloadContacts(value("contacts"), updated, outcome), result.contactsUpdated);
    step(onDownloadGoals(value("goals"), updated, outcome), result.goalsUpdated);
    step(onDownloadSubTasks(value("subtasks"), updated, outcome), result.subTasksUpdated);
    step(onDownloadContexts(value("contexts"), updated, outcome), result.contextsUpdated);
    step(onDownloadProjects(value("projects"), updated, outcome), result.projectsUpdated);
    step(onDownloadTags(value("tags"), updated, outcome), result.tagsUpdated);
    step(downloadTasks(tasks ? ObjectList(*tasks) : ObjectList(value("tasks")), updated, fromCheckout, outcome),
         result.tasksUpdated);
    step(onDownloadComments(value("comments"), updated, outcome), result.commentsUpdated);
    step(onDownloadGuideTips(value("guides"), updated, outcome), result.guideTipUpdated);
    step(onDownloadDailyReviews(value("daily_reviews"), updated, outcome), result.dailyReviewUpdated);
    onDownloadAccountInfo(value("user"));
    step(onDownloadNotices(value("notices"), updated, outcome), result.noticesUpdated);
    return all;
}

bool QVDataCatcher::onDownloadBoxes(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    return runStep<Box>(textsOf("-[QVDataCatcher onDownloadBoxes:updated:]", "box != nil"), list, updated, outcome,
                        uuidOf<Box>,
                        storeWith<Box>(db->dbBox(), ItemTypeBox, [](const BoxPtr &o) { return QVOperation::removeOpLogOfBox(*o); }));
}

bool QVDataCatcher::onDownloadFilters(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    return runStep<Filter>(
        textsOf("-[QVDataCatcher onDownloadFilters:updated:]", "filter != nil"), list, updated, outcome,
        uuidOf<Filter>, storeWith<Filter>(db->dbFilter(), ItemTypeFilter, [](const FilterPtr &o) {
            return QVOperation::removeOpLogWithItemId(o->uuid(), QString());
        }));
}

bool QVDataCatcher::onDownloadContacts(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    StepTexts texts = textsOf("-[QVDataCatcher onDownloadContacts:updated:]", "contact != nil");
    texts.finalReportFormat = QStringLiteral("%1, Err %2, %3");
    texts.cutReport = QStringLiteral("%1 error while processing").arg(texts.operation);
    QList<ContactPtr> toRefresh;
    const auto apply = [db, &toRefresh](const ContactPtr &contact, bool hasPending) {
        if (const std::optional<bool> settled =
                settledWithoutReplacing(ItemTypeContact, contact->uuid(), QString(), *contact, hasPending))
            return *settled;
        if (hasPending && !QVLogProcessErrorContinue(clearEmptyExtra(*contact)))
            return false;
        if (contact->deleted().isValid() || contact->avatarId().isEmpty()) {
            UserAvatar avatar;
            avatar.setUserId(contact->userId());
            if (!QVOperation::removeOpLogOfAvatar(avatar))
                QVLogAssert(QStringLiteral("Failed removing avatar oplog of deleted contact:%1").arg(contact->description()));
            if (!db->dbUserAvatar().destroyWithUserId(contact->userId()))
                QVLogAssert(QStringLiteral("Failed removing avatar of deleted contact:%1").arg(contact->description()));
        }
        if (contact->deleted().isValid())
            return db->dbContact().destroy(contact);
        if (!db->dbContact().save(contact, true))
            return false;
        toRefresh.append(contact);
        return true;
    };
    const auto refreshAvatars = [&toRefresh] {
        for (const ContactPtr &contact : std::as_const(toRefresh)) {
            if (contact->userId().isEmpty()) {
                QVLogWarning(QStringLiteral("Contact without uuid"));
                continue;
            }
            // One queued download per user is enough.
            if (QVOperation::isOpExist(contact->userId(), ItemTypeAvatar, OpTypeDownload))
                continue;
            UserAvatar avatar;
            avatar.setUserId(contact->userId());
            avatar.setImageId(contact->avatarId());
            QVOperation::appendOpOfAvatar(avatar, OpTypeDownload);
        }
    };
    return runStep<Contact>(texts, list, updated, outcome, uuidOf<Contact>, apply, refreshAvatars);
}

bool QVDataCatcher::onDownloadGoals(const json *list, bool &updated, Outcome *outcome)
{
    const json *goals = list && list->is_array() ? list : nullptr;
    if (!QVLogProcessError(goals != nil)) {
        updated = false;
        return false;
    }
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    StepTexts texts = textsOf("-[QVDataCatcher onDownloadGoals:updated:]", "goal != nil");
    texts.finalReportFormat = QStringLiteral("onDownloadGoals Err %1: %2");
    texts.finalReportHasName = false;
    return runStep<Goal>(texts, list, updated, outcome, uuidOf<Goal>,
                         storeWith<Goal>(db->dbGoal(), ItemTypeGoal, [](const GoalPtr &o) { return QVOperation::removeOpLogOfGoal(*o); }));
}

bool QVDataCatcher::onDownloadSubTasks(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    return runStep<SubTask>(textsOf("-[QVDataCatcher onDownloadSubTasks:updated:]", "subTask != nil"), list, updated,
                            outcome, uuidOf<SubTask>, storeWith<SubTask>(db->dbSubTask(), ItemTypeSubTask, [](const SubTaskPtr &o) {
                                return QVOperation::removeOpLogOfSubTask(*o);
                            }));
}

bool QVDataCatcher::onDownloadContexts(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    return runStep<Context>(textsOf("-[QVDataCatcher onDownloadContexts:updated:]", "context != nil"), list, updated,
                            outcome, uuidOf<Context>, storeWith<Context>(db->dbContext(), ItemTypeContext, [](const ContextPtr &o) {
                                return QVOperation::removeOpLogOfContext(*o);
                            }));
}

bool QVDataCatcher::onDownloadProjects(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    const auto store = storeWith<Project>(db->dbProject(), ItemTypeProject,
                                          [](const ProjectPtr &o) { return QVOperation::removeOpLogOfProject(*o); });
    return runStep<Project>(textsOf("-[QVDataCatcher onDownloadProjects:updated:]", "project != nil"), list, updated,
                            outcome, uuidOf<Project>, [store](const ProjectPtr &project, bool hasPending) {
                                // Its start and deadline set in another zone are stored as the days
                                // they were set for.
                                QVAnchorAllDayDates(*project);
                                return store(project, hasPending);
                            });
}

bool QVDataCatcher::onDownloadTags(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    StepTexts texts = textsOf("-[QVDataCatcher onDownloadTags:updated:]", "tag != nil");
    texts.cutReport = QStringLiteral("%1 error while processing").arg(texts.operation);
    return runStep<Tag>(texts, list, updated, outcome, uuidOf<Tag>,
                        storeWith<Tag>(db->dbTag(), ItemTypeTag, [](const TagPtr &o) { return QVOperation::removeOpLogOfTag(*o); }));
}

namespace {

bool downloadTasks(const ObjectList &list, bool &updated, bool fromCheckout, QVDataCatcher::Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    StepTexts texts = textsOf("-[QVDataCatcher onDownloadTasks:updated:fromCheckout:]", "task != nil");
    texts.emptyOpensTransaction = true;
    // The rows (uuid and repeat number) whose operations the repeat upkeep queued while this page
    // is applied: instances made from a downloaded repeating task. They are no edits of the user,
    // so the server's copy of such an instance met later in the page replaces them, operations
    // and all, although the pending ids were read before the page.
    QSet<std::pair<QString, QString>> queuedByUpkeep;
    const auto apply = [db, fromCheckout, &queuedByUpkeep](const TaskPtr &task, bool hasPending) {
        const bool upkept = queuedByUpkeep.remove({task->uuid(), task->repeatNo()});
        if (const std::optional<bool> settled =
                settledWithoutReplacing(ItemTypeTask, task->uuid(), task->repeatNo(), *task, hasPending))
            return *settled;
        if ((hasPending || upkept) && !QVLogProcessErrorContinue(QVOperation::removeOpLogOfTask(*task)))
            return false;
        // All-day dates set in another zone are stored as the days they were set for.
        QVAnchorAllDayDates(*task);
        const bool stored = task->deleted().isValid() && task->repeatNo().isEmpty() ? db->dbTask().destroy(task)
                                                                                     : db->dbTask().save(task, true);
        if (!stored)
            return false;
        if (!fromCheckout && task->hasRepeater()) {
            const std::optional<QSet<QString>> before = pendingRepeatNosOf(task->uuid());
            const bool rebuilt = QVBizTask::sharedInstance().didSaveRepeatTask(task);
            QVLogCheckError(rebuilt);
            const std::optional<QSet<QString>> after = pendingRepeatNosOf(task->uuid());
            if (before && after) {
                for (const QString &number : *after - *before)
                    queuedByUpkeep.insert({task->uuid(), number});
            }
        }
        QVEditMessagePost::postUpdateRemindersOfTask(task);
        return true;
    };
    // A task's row is one write (its save or its delete). Its operations' removal goes with it as
    // one unit: a task with pending operations, or an instance the upkeep queued them for. The
    // upkeep after a repeating task's save keeps what it wrote either way, as it did inside a
    // savepoint that was released.
    const auto needsUnit = [&queuedByUpkeep](const Task &task, bool hasPending) {
        return hasPending || queuedByUpkeep.contains({task.uuid(), task.repeatNo()});
    };
    return runStep<Task>(texts, list, updated, outcome, uuidOf<Task>, apply, {}, needsUnit);
}

} // namespace

bool QVDataCatcher::onDownloadTasks(const json *list, bool &updated, bool fromCheckout, Outcome *outcome)
{
    return downloadTasks(ObjectList(list), updated, fromCheckout, outcome);
}

bool QVDataCatcher::onDownloadComments(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    StepTexts texts = textsOf("-[QVDataCatcher onDownloadComments:updated:]", "cmt != nil");
    texts.finalReportFormat = QStringLiteral("onDownloadComments Err %1: %2");
    texts.finalReportHasName = false;
    texts.finalNotesCut = true;
    texts.cutReport = QStringLiteral("onDownloadComments Err");
    return runStep<TaskComment>(texts, list, updated, outcome, uuidOf<TaskComment>,
                                storeWith<TaskComment>(db->dbComment(), ItemTypeComment, [](const TaskCommentPtr &o) {
                                    return clearEmptyExtra(*o);
                                }));
}

bool QVDataCatcher::onDownloadGuideTips(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    StepTexts texts = textsOf("-[QVDataCatcher onDownloadGuideTips:updated:]", "guideTip != nil");
    texts.emptyOpensTransaction = true;
    return runStep<GuideTip>(texts, list, updated, outcome, uuidOf<GuideTip>,
                             storeWith<GuideTip>(db->dbGuideTip(), ItemTypeGuideTip, [](const GuideTipPtr &o) { return clearEmptyExtra(*o); }));
}

bool QVDataCatcher::onDownloadDailyReviews(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    StepTexts texts = textsOf("-[QVDataCatcher onDownloadDailyReviews:updated:]", "dailyReview != nil");
    texts.emptyOpensTransaction = true;
    // A review is kept by its day; its pending operations stay, and a deleted mark is not examined.
    return runStep<DailyReview>(
        texts, list, updated, outcome, [](const DailyReview &review) { return review.date(); },
        [db](const DailyReviewPtr &review, bool hasPending) {
            if (const std::optional<bool> settled =
                    settledWithoutReplacing(ItemTypeDailyReview, review->date(), QString(), *review, hasPending))
                return *settled;
            return db->dbDailyReview().save(review, true);
        });
}

bool QVDataCatcher::onDownloadNotices(const json *list, bool &updated, Outcome *outcome)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDatabase *db = database.get();
    if (!QVLogProcessError(db != nil))
        return noDatabase(updated, outcome);
    StepTexts texts = textsOf("-[QVDataCatcher onDownloadNotices:updated:]", "nti != nil");
    texts.emptyOpensTransaction = true;
    texts.cutReport = QStringLiteral("onDownloadNotices Err");
    const auto apply = [db](const NoticePtr &notice, bool hasPending) {
        if (const std::optional<bool> settled =
                settledWithoutReplacing(ItemTypeNotice, notice->uuid(), QString(), *notice, hasPending))
            return *settled;
        if (hasPending && !QVLogProcessErrorContinue(clearEmptyExtra(*notice)))
            return false;
        if (notice->deleted().isValid())
            return db->dbNotice().destroy(notice);
        // Reminders and activations are acted on when they arrive and not kept as notices.
        if (notice->isType(QVStrNoticeTypeReminder) || notice->isType(QVStrNoticeTypeAutoActivateProject)
            || notice->isType(QVStrNoticeTypeActivateByTask))
            return true;
        return db->dbNotice().save(notice, true);
    };
    return runStep<Notice>(texts, list, updated, outcome, uuidOf<Notice>, apply);
}

void QVDataCatcher::onDownloadAccountInfo(const json *account)
{
    if (!account || !account->is_object() || account->empty())
        return;
    QVUserAccount &current = QVUserAccount::currentAccount();
    // The copy is taken whole except for the fields of the account updates still queued, whose
    // edits stay over it, as they do over the copy a sign-in brings: the queued update sends the
    // account as it stands when it runs. This holds whatever the copy's number: the account's own
    // number is raised by avatar uploads too, so it cannot tell an older copy (its own update
    // brought back, whose fields are the account's anyway) from a newer one.
    if (!current.takeServiceCopy(*account, QVOperation::queuedAccountEdits(current.email())))
        return;
    current.save();
    QVOperation::appendOpLog(QVOperation(OpTypeDownload, ItemTypeAvatar, current.userId()));
    QVUserAccount::announceSettingsChanged();
}

void QVDataCatcher::onDownloadAudio(const QString &uuid, const QString &fileName)
{
    if (!QVLogProcessError(!fileName.isEmpty()) || !QVLogProcessError(!uuid.isEmpty()))
        return;
    QFile file(fileName);
    const QByteArray audioData = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!QVLogProcessError(!audioData.isEmpty()))
        return;
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVLogProcessError(db != nil))
        return;
    const AudioPtr audio = db->dbAudio().findById(uuid);
    if (!QVLogProcessError(audio != nil))
        return;
    if (!audio->audioData().isEmpty())
        QVLogAssert(QStringLiteral("must be nil"));
    audio->setAudioData(audioData);
    const bool bRetCode = db->dbAudio().save(audio, true);
    QVLogProcessError(bRetCode);
}

void QVDataCatcher::onDownloadAvatar(const QVOperation &operation, const QByteArray &avatarData)
{
    if (avatarData.isEmpty())
        return;
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVLogProcessError(db != nil))
        return;
    auto avatar = std::make_shared<UserAvatar>();
    avatar->setUserId(operation.uuid());
    avatar->setImageId(operation.extraId());
    avatar->setImageData(avatarData);
    db->dbUserAvatar().save(avatar);
}
