/*
 * Turns one pending operation into the HTTP request that uploads it, and hands that request to the
 * client. QVSyncRequestOf() sends accounts, audio notes and avatars to builders of their own;
 * other kinds go through the table of kinds(), which gives path, method and body by item type and
 * operation type. The object is read from the local store when the request is built, so the
 * request carries the row as it is then, not as it was when the operation was queued.
 * QVSyncSendRequest() then picks the client call by the request's kind.
 */
#include "QVSyncRequest.h"

#include "Audio.h"
#include "Box.h"
#include "Contact.h"
#include "Context.h"
#include "DailyReview.h"
#include "Filter.h"
#include "Goal.h"
#include "GuideTip.h"
#include "KWUtilities.h"
#include "Notice.h"
#include "Project.h"
#include "QVDatabase.h"
#include "QVHttpClient.h"
#include "QVLog.h"
#include "QVSyncUploader.h"
#include "QVTypeChecked.h"
#include "QVUserAccount.h"
#include "SubTask.h"
#include "Tag.h"
#include "Task.h"
#include "TaskComment.h"
#include "UserAvatar.h"

#include <QFileInfo>
#include <algorithm>
#include <QUrl>
#include <QVariant>

#include <nlohmann/json.hpp>

namespace {

// Entity sends the object's whole dictionary; State sends only the short record of stateRecord().
enum class Body { Entity, State };
// Where the state record's "timestamp" comes from.
enum class Stamp { Deleted, Completed, Archived, Trashed, Updated, Hidden, Read, Now };
// Whether an operation is refused when the object's dictionary is empty.
enum class EmptyCheck { Always, EntityOnly, Never };

// One operation a kind supports. The suffix is appended to the kind's base path. The stamp counts
// only with Body::State; Entity routes carry Stamp::Now merely to fill the field.
struct Route {
    qint32 opType;
    const char *method;
    const char *suffix;
    Body body;
    Stamp stamp;
};

// One row of the table. An operation type that is not among the routes is refused with the text in
// `unsupported`, whose %1 takes the operation.
struct Kind {
    qint32 itemType;
    const char *basePath;
    std::vector<Route> routes;
    EmptyCheck emptyCheck;
    const char *unsupported;   // the log text of an operation without a route
};

const Route kCreate{OpTypeCreate, "POST", "", Body::Entity, Stamp::Now};
const Route kUpdate{OpTypeUpdate, "PUT", "/update", Body::Entity, Stamp::Now};
const Route kDelete{OpTypeDelete, "PUT", "/delete", Body::State, Stamp::Deleted};

// Reopening and restoring carry the object's last change, not the time of the upload: the service
// takes the timestamp as the object's change time, and an upload whose answer is lost comes back
// in the next pull, which must not look newer than the edits made after it that are still queued.
std::vector<Route> lifecycleRoutes()
{
    // Shared by goals, projects and tasks. Their deletion goes to "/clear", so kDelete with its
    // "/delete" must not be put in its place.
    return {kCreate,
            kUpdate,
            {OpTypeComplete, "PUT", "/complete", Body::State, Stamp::Completed},
            {OpTypeUncomplete, "PUT", "/uncomplete", Body::State, Stamp::Updated},
            {OpTypeArchive, "PUT", "/archive", Body::State, Stamp::Archived},
            {OpTypeTrash, "PUT", "/trash", Body::State, Stamp::Trashed},
            {OpTypeUntrash, "PUT", "/untrash", Body::State, Stamp::Updated},
            {OpTypeDelete, "PUT", "/clear", Body::State, Stamp::Deleted}};
}

const std::vector<Kind> &kinds()
{
    // Built once, on the first call, and never changed afterwards, so the pointers that kindOf()
    // gives out into it stay valid.
    static const std::vector<Kind> table = [] {
        std::vector<Route> taskRoutes = lifecycleRoutes();
        // Hiding a task has no path of its own: it goes out as an update with the whole
        // dictionary. Hiding a comment, below, uses "/hide" and a state record.
        taskRoutes.push_back({OpTypeHide, "PUT", "/update", Body::Entity, Stamp::Now});
        return std::vector<Kind>{
            {ItemTypeBox, "/api/4/boxes", {kUpdate}, EmptyCheck::Always, "un-support operation:%1"},
            {ItemTypeFilter, "/api/4/filters", {kCreate, kUpdate, kDelete}, EmptyCheck::Always, "un-support operation:%1"},
            {ItemTypeTag, "/api/4/tags", {kCreate, kDelete}, EmptyCheck::EntityOnly, "un-supported operation:%1"},
            {ItemTypeContext, "/api/4/contexts", {kCreate, kUpdate, kDelete}, EmptyCheck::Always, "un-supported operation:%1"},
            {ItemTypeGoal, "/api/4/goals", lifecycleRoutes(), EmptyCheck::Always, "un-supported Goal operation:%1"},
            {ItemTypeSubTask, "/api/4/subtasks",
             {kCreate, kUpdate, {OpTypeComplete, "PUT", "/complete", Body::State, Stamp::Completed},
              {OpTypeUncomplete, "PUT", "/uncomplete", Body::State, Stamp::Updated}, kDelete},
             EmptyCheck::Always, "un-supported operation:%1"},
            {ItemTypeContact, "/api/4/contacts", {kCreate, kUpdate, kDelete}, EmptyCheck::Always, "un-supported operation:%1"},
            {ItemTypeProject, "/api/4/projects", lifecycleRoutes(), EmptyCheck::Always, "un-supported project operation:%1"},
            {ItemTypeTask, "/api/4/tasks", taskRoutes, EmptyCheck::Always, "un-supported task operation:%1"},
            {ItemTypeComment, "/api/4/comments", {kCreate, {OpTypeHide, "PUT", "/hide", Body::State, Stamp::Hidden}},
             EmptyCheck::Always, "un-support operation:%1"},
            {ItemTypeNotice, "/api/4/notices",
             {{OpTypeRead, "PUT", "/read", Body::State, Stamp::Read},
              {OpTypeAccept, "PUT", "/pass", Body::State, Stamp::Updated},
              {OpTypeReject, "PUT", "/reject", Body::State, Stamp::Updated}, kDelete},
             EmptyCheck::Never, "un-support operation:%1"},
            {ItemTypeGuideTip, "/api/4/guides", {kCreate, kUpdate, kDelete}, EmptyCheck::Always, "un-supported operation:%1"},
            {ItemTypeDailyReview, "/api/4/daily_reviews", {kCreate, kUpdate}, EmptyCheck::Always, "un-supported operation:%1"},
        };
    }();
    return table;
}

// Null for a type without a row in the table; QVSyncRequestOf() then builds no request.
const Kind *kindOf(qint32 itemType)
{
    for (const Kind &kind : kinds()) {
        if (kind.itemType == itemType)
            return &kind;
    }
    return nullptr;
}

// The local object an operation names; null when it is missing or there is no database.
QVObjectPtr objectOf(const QVOperation &op)
{
    const auto db = QVDatabase::current();
    if (!db)
        return {};
    const QString id = op.uuid();
    switch (op.itemType()) {
    case ItemTypeBox: return db->dbBox().findById(id);
    case ItemTypeFilter: return db->dbFilter().findById(id);
    case ItemTypeTag: return db->dbTag().findById(id);
    case ItemTypeContext: return db->dbContext().findById(id);
    case ItemTypeGoal: return db->dbGoal().findById(id);
    case ItemTypeSubTask: return db->dbSubTask().findById(id);
    case ItemTypeContact: return db->dbContact().findById(id);
    case ItemTypeProject: return db->dbProject().findById(id);
    // Only tasks need the second key: the operation's extra id is the repeat number, which tells
    // apart the rows of one repeating task.
    case ItemTypeTask: return db->dbTask().findById(id, op.extraId());
    case ItemTypeComment: return db->dbComment().findById(id);
    case ItemTypeNotice: return db->dbNotice().findById(id);
    case ItemTypeAudio: return db->dbAudio().findById(id);
    case ItemTypeGuideTip: return db->dbGuideTip().findById(id);
    // For a daily review the operation's uuid field holds the date text, not a uuid.
    case ItemTypeDailyReview: return db->dbDailyReview().findByDateString(id);
    default: return {};
    }
}

// The time a state record reports. Hidden and Read exist only on certain classes, so the object is
// cast first; an object of another class gives a default QVDate.
QVDate stampOf(const QVObject &object, Stamp stamp)
{
    switch (stamp) {
    case Stamp::Deleted: return object.deleted();
    case Stamp::Completed: return object.completed();
    case Stamp::Archived: return object.archived();
    case Stamp::Trashed: return object.trashed();
    case Stamp::Updated: return object.updated();
    case Stamp::Hidden:
        if (const auto *comment = dynamic_cast<const TaskComment *>(&object))
            return comment->hidden();
        if (const auto *task = dynamic_cast<const Task *>(&object))
            return task->hidden();
        return QVDate();
    case Stamp::Read:
        if (const auto *notice = dynamic_cast<const Notice *>(&object))
            return notice->read();
        return QVDate();
    case Stamp::Now: return QVDate::now();
    }
    return QVDate();
}

// The body of a change of state: the object's uuid, its sequence number and the time of the
// change, with the repeat number added for tasks.
nlohmann::json stateRecord(const QVObject &object, Stamp stamp)
{
    nlohmann::json record = nlohmann::json::object();
    // An empty uuid is passed on as a null QString, so that empty and null text are treated alike;
    // the repeat number below follows the same rule.
    setUnCheckedObject(record, "uuid", object.uuid().isEmpty() ? QString() : object.uuid());
    if (const auto *task = dynamic_cast<const Task *>(&object))
        setUnCheckedObject(record, "repeat_no", task->repeatNo().isEmpty() ? QString() : task->repeatNo());
    record["usn"] = object.serialNo();
    setDateInMilliSeconds(record, "timestamp", stampOf(object, stamp));
    return record;
}

// Builds a request of the default kind, Json. A null body leaves bodyJson empty, which body()
// reads back as null, while an empty object is kept as the text {} and is sent.
QVSyncRequest jsonRequest(const QString &method, const QString &path, const nlohmann::json &body, bool wait)
{
    QVSyncRequest request;
    request.method = method;
    request.path = path;
    if (!body.is_null())
        request.bodyJson = QByteArray::fromStdString(body.dump());
    request.waitUntilDone = wait;
    return request;
}

std::optional<QVSyncRequest> notFound(const QVOperation &op)
{
    QVLogError(QStringLiteral("can not find object with operation:%1").arg(QVOperation::opType2Str(op.opType())));
    return std::nullopt;
}

std::optional<QVSyncRequest> emptyObject(const QVOperation &op)
{
    QVLogError(QStringLiteral("operation with empty object data:%1").arg(op.description()));
    return std::nullopt;
}

// Subtasks log the bare number of the operation type, other kinds its name. For tasks the text
// goes to QVLogAssert instead of the error log.
void logUnsupported(const QVOperation &op, const char *message)
{
    const QString text = QString::fromLatin1(message).arg(
        op.itemType() == ItemTypeSubTask ? QString::number(op.opType()) : QVOperation::opType2Str(op.opType()));
    if (op.itemType() == ItemTypeTask)
        QVLogAssert(text);
    else
        QVLogError(text);
}

// A query has no local object: the operation's uuid field holds the query itself as JSON text. For
// a task operation whose uuid is {"a":1}, that object is sent by PUT to /api/4/tasks/find.
std::optional<QVSyncRequest> findRequest(const QVOperation &op, const Kind &kind, bool wait)
{
    if (op.itemType() != ItemTypeTask && op.itemType() != ItemTypeProject)
        return std::nullopt;
    // With exceptions switched off, text that cannot be parsed gives a discarded value. That is
    // not an object, so the check below refuses it just as it refuses an array or a number.
    const nlohmann::json query = nlohmann::json::parse(op.uuid().toStdString(), nullptr, false);
    if (!query.is_object()) {
        QVLogError(QStringLiteral("find query is not an object:%1").arg(op.description()));
        return std::nullopt;
    }
    return jsonRequest(HttpPUT, QString::fromLatin1(kind.basePath) + QStringLiteral("/find"), query, wait);
}

// Builds the request of a kind in the table. The checks run in a fixed order: query, missing
// object, empty dictionary, missing route. The first that applies decides which message is logged.
std::optional<QVSyncRequest> tableRequest(const QVOperation &op, const Kind &kind, bool wait)
{
    // This must come before the lookup, since the uuid of a query is JSON text and would find no
    // row.
    if (op.opType() == OpTypeFind)
        return findRequest(op, kind, wait);
    const QVObjectPtr object = objectOf(op);
    if (!object)
        return notFound(op);
    const auto route = std::find_if(kind.routes.begin(), kind.routes.end(),
                                    [&](const Route &r) { return r.opType == op.opType(); });
    // EntityOnly, used by tags, refuses an empty dictionary for a creation, which would send it,
    // but lets a deletion through, which needs only the state record. Without a route the check is
    // skipped, so the operation is logged as unsupported.
    const bool checkEmpty = kind.emptyCheck == EmptyCheck::Always
                            || (kind.emptyCheck == EmptyCheck::EntityOnly && route != kind.routes.end()
                                && route->body == Body::Entity);
    const nlohmann::json dict = object->toDictionary();
    if (checkEmpty && (!dict.is_object() || dict.empty()))
        return emptyObject(op);
    if (route == kind.routes.end()) {
        logUnsupported(op, kind.unsupported);
        return std::nullopt;
    }
    // For example, archiving a project gives PUT /api/4/projects/archive with a state record whose
    // timestamp is the project's archive time.
    const QString path = QString::fromLatin1(kind.basePath) + QString::fromLatin1(route->suffix);
    // A new contact is sent with its name, email and uuid only, not with its whole dictionary. The
    // cast holds because objectOf() looks up this item type among the contacts.
    if (op.itemType() == ItemTypeContact && op.opType() == OpTypeCreate) {
        const auto *contact = static_cast<const Contact *>(object.get());
        nlohmann::json record = nlohmann::json::object();
        setUnCheckedObject(record, "name", contact->name());
        setUnCheckedObject(record, "email", contact->email());
        setUnCheckedObject(record, "uuid", contact->uuid());
        return jsonRequest(QString::fromLatin1(route->method), path, record, wait);
    }
    return jsonRequest(QString::fromLatin1(route->method), path,
                       route->body == Body::Entity ? dict : stateRecord(*object, route->stamp), wait);
}

// Works on the current account and not on a row of the store, so the operation's uuid plays no
// part here. The download passes a null body and therefore sends none.
std::optional<QVSyncRequest> accountRequest(const QVOperation &op, bool wait)
{
    if (op.opType() == OpTypeUpdate)
        return jsonRequest(HttpPUT, QStringLiteral("/api/4/users/update"),
                           QVUserAccount::currentAccount().toParametersDictionary(), wait);
    if (op.opType() == OpTypeDownload)
        return jsonRequest(HttpGET, QStringLiteral("%1/info").arg(QStringLiteral("/api/4/users")), nullptr, wait);
    QVLogAssert(QStringLiteral("un-support account operation:%1").arg(QVOperation::opType2Str(op.opType())));
    return std::nullopt;
}

// Audio has its own builder because each operation needs another kind of request: creation is a
// multipart upload, download a file transfer, and deletion plain JSON with a state record.
std::optional<QVSyncRequest> audioRequest(const QVOperation &op, bool wait)
{
    const QVObjectPtr object = objectOf(op);
    if (!QVLogProcessError(object != nullptr))
        return std::nullopt;
    const auto *audio = static_cast<const Audio *>(object.get());
    QVSyncRequest request;
    request.waitUntilDone = wait;
    switch (op.opType()) {
    case OpTypeCreate: {
        const nlohmann::json dict = audio->toDictionary();
        if (!QVLogProcessError(dict.is_object() && !dict.empty()))
            return std::nullopt;
        request.kind = QVSyncRequest::Kind::Upload;
        request.method = HttpPOST;
        request.path = QStringLiteral("/api/4/audio");
        // The dictionary becomes the fields of the upload, while the sound itself travels beside
        // it as the file part.
        request.bodyJson = QByteArray::fromStdString(dict.dump());
        request.data = audio->audioData();
        request.mimeType = QStringLiteral("audio/basic");
        return request;
    }
    case OpTypeDownload:
        request.kind = QVSyncRequest::Kind::Download;
        request.method = HttpGET;
        request.path = audio->downloadURL();
        // Every audio download names this same temporary file, so one note has to be stored before
        // the next is fetched, or its content is replaced.
        request.fileName = QVSyncAudioTempFileName;
        return request;
    case OpTypeDelete:
        return jsonRequest(HttpPUT, QStringLiteral("/api/4/audio/delete"), stateRecord(*audio, Stamp::Deleted), wait);
    default:
        QVLogError(QStringLiteral("un-supported operation:%1").arg(QVOperation::opType2Str(op.opType())));
        QVLogProcessError(false);
        return std::nullopt;
    }
}

// For avatars the operation's uuid field is the user's id.
std::optional<QVSyncRequest> avatarRequest(const QVOperation &op, bool wait)
{
    const QString userId = op.uuid();
    switch (op.opType()) {
    case OpTypeCreate:
    case OpTypeUpdate: {
        const auto db = QVDatabase::current();
        const auto avatar = db ? db->dbUserAvatar().findByUserId(userId) : nullptr;
        if (!avatar)
            return emptyObject(op);
        QVSyncRequest request;
        request.kind = QVSyncRequest::Kind::Upload;
        request.method = HttpPOST;
        request.path = QStringLiteral("/api/4/avatars");
        // bodyJson stays empty here, so the upload has a file part but no fields.
        request.data = avatar->imageData();
        // The type follows the text after the last dot: "me.small.png" is looked up as "png". A
        // picture without a file name is sent as JPEG.
        request.mimeType = avatar->filename().isEmpty()
                               ? QStringLiteral("image/jpeg")
                               : KWContentTypeForPathExtension(QFileInfo(avatar->filename()).suffix());
        request.waitUntilDone = wait;
        return request;
    }
    case OpTypeDownload: {
        const QString path = QVSyncApiPath({QStringLiteral("avatars"), userId});
        // A null path means the id cannot stand as one segment of a path. Sending it anyway could
        // address something other than this user's avatar.
        if (path.isNull()) {
            QVLogError(QStringLiteral("avatar download for an id that is no path segment: %1").arg(op.description()));
            return std::nullopt;
        }
        return jsonRequest(HttpGET, path, nullptr, false);
    }
    case OpTypeDelete: {
        QVLogAssert(QStringLiteral("Not actually supported"));
        nlohmann::json record = nlohmann::json::object();
        setUnCheckedObject(record, "user_id", userId);
        setDateInMilliSeconds(record, "timestamp", QVDate::now());
        return jsonRequest(HttpPUT, QStringLiteral("/api/4/avatars/delete"), record, false);
    }
    default:
        QVLogError(QStringLiteral("un-supported operation:%1").arg(QVOperation::opType2Str(op.opType())));
        return std::nullopt;
    }
}

} // namespace

// Parses without throwing: text that is not JSON comes back as a discarded value, which is
// different from the null of a request without a body.
nlohmann::json QVSyncRequest::body() const
{
    if (bodyJson.isEmpty())
        return nullptr;
    return nlohmann::json::parse(bodyJson.toStdString(), nullptr, false);
}

// Audio lists, and kinds with no row in the table, give no request and write no log line here.
std::optional<QVSyncRequest> QVSyncRequestOf(const QVOperation &operation, bool waitUntilDone)
{
    switch (operation.itemType()) {
    case ItemTypeAccount: return accountRequest(operation, waitUntilDone);
    case ItemTypeAudio: return audioRequest(operation, waitUntilDone);
    case ItemTypeAvatar: return avatarRequest(operation, waitUntilDone);
    case ItemTypeAudioList: return std::nullopt;
    default: break;
    }
    if (const Kind *kind = kindOf(operation.itemType()))
        return tableRequest(operation, *kind, waitUntilDone);
    return std::nullopt;
}

bool QVSyncSendRequest(QVHttpClient &client, const QVOperation &operation, const QVSyncRequest &request)
{
    // The operation travels with the request, because QVSyncUploader::handleReply() reads it back
    // from there to know what the reply answers.
    const QVariant attached = QVariant::fromValue(operation);
    switch (request.kind) {
    case QVSyncRequest::Kind::Json:
        // This call reports no refusal, so a JSON request counts as handed over; the other two
        // kinds return what the client answered.
        client.startRequestQVOperation(attached, request.method, request.path, request.body(), request.waitUntilDone);
        return true;
    case QVSyncRequest::Kind::Upload:
        return QVLogProcessError(client.enqueueUploadingQVOperation(attached, request.body(), request.data, request.path,
                                                                    request.mimeType, request.waitUntilDone));
    case QVSyncRequest::Kind::Download:
        return QVLogProcessError(client.downloadFile(request.path, attached, request.fileName, request.waitUntilDone));
    }
    return false;
}
