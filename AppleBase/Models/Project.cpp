/*
 * Reads a project from its wire dictionary, writes it back, and works out which box, filter, goal
 * or context it falls under. The box is computed on each call from the trash, completion, status
 * and start state, so changing those moves the project without further bookkeeping. Reading
 * assigns the project's own members directly, while local edits go through setField or setMedias,
 * which tie them to a Field flag. Names, stored positions and dropped projects come from the
 * current QVEntityLookups, which may be null and is checked at each use.
 */
#include "Project.h"

#include "Box.h"
#include "Filter.h"
#include "KWPasteboardTypes.h"
#include "QVCachedLists.h"
#include "QVEntityListConversion.h"
#include "QVEntityLookups.h"
#include "QVLog.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"


#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

constexpr qint64 kMinPosition = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxPosition = std::numeric_limits<qint64>::max();
// The missing database as the failed check of reloadPosition names it ("database != nil").
constexpr std::nullptr_t nil = nullptr;


// The names of a referenced context and goal, as their tables give them.
QString contextNameById(const QString &uuid)
{
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    return lookups ? lookups->contextNameById(uuid) : QString();
}

QString goalNameById(const QString &uuid)
{
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    return lookups ? lookups->goalNameById(uuid) : QString();
}

bool tomorrowBoxHidden()
{
    // False while no lists are installed, so an inactive project starting tomorrow then lands in
    // the Tomorrow box.
    return QVCachedLists::installedTomorrowHidden();
}

} // namespace

Project::Project() = default;

Project::~Project()
{
    removeSelfObservers();
}

bool Project::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;

    m_status = QVProjectStatusActive;
    m_activeNotice = true;

    // Assigned without the setters, so reading goes past setField and never runs startAtUpdated:
    // an end earlier than the start stays as received.
    m_title = stringForKey(dict, "name");
    m_notes = stringForKey(dict, "notes");
    m_status = projectStatusStrToEnum(stringForKey(dict, "status"));
    m_fromTask = stringForKey(dict, "from_task");
    m_repeatNo = stringForKey(dict, "repeat_no");
    m_groupBy = stringForKey(dict, "group_by");
    m_contextId = stringForKey(dict, "context");
    m_goalId = stringForKey(dict, "goal");
    m_startAt = dateForKeyInMilliSeconds(dict, "start_at");
    m_endAt = dateForKeyInMilliSeconds(dict, "end_at");
    m_activeNotice = BOOLForKey(dict, "active_notice");

    // The two extreme values are pulled in by one, so every read position leaves room on both
    // sides (-2^63 is never a position).
    qint64 position = longLongForKey(dict, "pos").value_or(0);
    // A missing position is already 0 here and passes unchanged; 9223372036854775807 becomes
    // 9223372036854775806.
    if (position == kMinPosition)
        position = kMinPosition + 1;
    else if (position == kMaxPosition)
        position = kMaxPosition - 1;
    setPosition(position);

    m_localAttachments = arrayWithLocalAttachmentDict(dict);
    // Cleared first, so reading into a used object with no "medias" drops the old notes.
    m_medias.clear();
    if (const json *medias = arrayForKey(dict, "medias"); medias && !medias->empty())
        m_medias = mediasWithDictValue(*medias);

    // The titles are not wire keys, so they can only be looked up once the ids above are read.
    m_goalTitle = isEmptyString(m_goalId) ? QString() : goalNameById(m_goalId);
    if (isEmptyString(m_contextId))
        m_contextId = QString();
    else
        m_contextTitle = contextNameById(m_contextId);
    return true;
}

json Project::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "name", m_title);
    setUnCheckedObject(dict, "notes", m_notes);
    dict["status"] = toStdString(projectStatusEnumToStr(QVProjectStatus(m_status)));
    setUnCheckedObject(dict, "from_task", m_fromTask);
    setUnCheckedObject(dict, "repeat_no", m_repeatNo);
    setUnCheckedObject(dict, "group_by", m_groupBy);
    setUnCheckedObject(dict, "context", m_contextId);
    setUnCheckedObject(dict, "goal", m_goalId);
    setDateInMilliSeconds(dict, "start_at", m_startAt);
    setDateInMilliSeconds(dict, "end_at", m_endAt);
    dict["active_notice"] = m_activeNotice;
    dict["pos"] = position();
    dict["local_attachments"] = toLocalAttachmentDictValue(m_localAttachments);
    dict["medias"] = toMediasDictValue(m_medias);
    return dict;
}

QString Project::description() const
{
    return jsonText(toDictionary());
}

bool Project::isEditable() const
{
    // Completion is not tested: a completed project stays editable.
    return archived().isNull() && trashed().isNull() && deleted().isNull();
}

bool Project::isEqual(const QVObject *other) const
{
    if (!other || !other->isProject())
        return false;
    if (other == this)
        return true;
    // Two projects without a uuid are never equal unless they are the same object, which the check
    // above has settled.
    return !isEmptyString(uuid()) && !isEmptyString(other->uuid()) && uuid() == other->uuid();
}

bool Project::isBelongTo(const QVObject *owner) const
{
    if (!owner)
        return false;
    if (owner->isBox()) {
        const auto *box = dynamic_cast<const Box *>(owner);
        return box && isBelongToBoxType(box->type(), tomorrowBoxHidden());
    }
    if (owner->isFilter()) {
        const auto *filter = dynamic_cast<const Filter *>(owner);
        return filter && filter->isItemCompatibleWithFilter(this);
    }
    // The test for an empty id keeps a project without a goal from matching an owner whose uuid is
    // empty too.
    if (owner->isGoal())
        return !isEmptyString(m_goalId) && m_goalId == owner->uuid();
    if (owner->isContext())
        return !isEmptyString(m_contextId) && m_contextId == owner->uuid();
    return false;
}

bool Project::isBelongToBoxType(qint32 boxType, bool tomorrowHidden) const
{
    // getBoxType never returns the projects box, so it is decided here. It overlaps the others: an
    // active project with a start belongs to both Projects and Today.
    if (boxType == QVBoxTypeProjects)
        return trashed().isNull() && completed().isNull() && archived().isNull() && deleted().isNull();
    return qint32(getBoxType(tomorrowHidden)) == boxType;
}

bool Project::isActive() const
{
    if (m_status == 0)
        QVLogAssert(QStringLiteral("project status should be initialized"));
    return m_status != QVProjectStatusInactive;
}

bool Project::canDeactivate() const
{
    return completed().isNull() && trashed().isNull() && archived().isNull() && isActive();
}

// The order of the tests decides: a project both completed and trashed is in Trash. An active
// project with any start, even one next week, is in Today; only inactive ones reach the later
// tests.
QVBoxType Project::getBoxType(bool tomorrowHidden) const
{
    if (trashed().isValid())
        return QVBoxTypeTrash;
    if (completed().isValid())
        return QVBoxTypeCompleted;
    if (isActive())
        return m_startAt.isNull() ? QVBoxTypeNext : QVBoxTypeToday;
    if (m_startAt.isNull())
        return QVBoxTypeSomeday;
    if (tomorrowHidden)
        return QVBoxTypeScheduled;
    // A window of one day: if today is 10 May, a start on 11 May gives Tomorrow, while 12 May, or
    // a day already past, gives Scheduled.
    if (m_startAt.compareYMD(QVDate::tomorrow()) >= 0 && m_startAt.compareYMD(QVDate::afterTomorrow()) < 0)
        return QVBoxTypeTomorrow;
    return QVBoxTypeScheduled;
}

void Project::reloadPosition()
{
    const std::shared_ptr<const QVEntityLookups> database = QVEntityLookups::current();
    if (!QVLogProcessError(database != nil))
        return;
    setPosition(database->positionForProject(uuid()));
}

QString Project::localAttachmentsJsonString() const
{
    // The leading :: reaches the free function, which this method's own name would otherwise hide.
    m_localAttachmentsJsonString = ::localAttachmentsJsonString(m_localAttachments);
    return m_localAttachmentsJsonString;
}

void Project::updatelocalAttachmentsJsonString() const
{
    localAttachmentsJsonString();
}

void Project::adjustAfterMove()
{
    // A start on 12 May with an end on 10 May moves the end to 12 May; an end on the same day is
    // kept. At most one of the two steps applies, as the first needs a start and the second needs
    // none.
    if (m_startAt.isValid() && m_endAt.isValid() && m_startAt.compareYMD(m_endAt) > 0)
        setField(m_endAt, m_startAt, FieldEndAt);
    if (m_startAt.isNull() && m_endAt.isTodayOrBefore())
        setField(m_endAt, QVDate(), FieldEndAt);
}

void Project::updateEndAfterStart()
{
    if (m_startAt.isValid() && m_endAt.isValid() && !QVDate::isBefore(m_startAt, m_endAt))
        setField(m_endAt, m_startAt, FieldEndAt);
}

void Project::startAtUpdated(const QVDate &old, const QVDate &current)
{
    Q_UNUSED(old);
    // Clearing the start leaves the end alone; adjustAfterMove deals with an end that has no
    // start.
    if (current.isValid())
        updateEndAfterStart();
}

void Project::setStartAt(const QVDate &startAt)
{
    // Copied before setField overwrites it.
    const QVDate old = m_startAt;
    setField(m_startAt, startAt, FieldStartAt);
    if (m_hasKVObserver)
        startAtUpdated(old, m_startAt);
}

void Project::addSelfObservers()
{
    // A flag, not a count: one removeSelfObservers ends the watch however often this was called.
    m_hasKVObserver = true;
}

void Project::removeSelfObservers()
{
    m_hasKVObserver = false;
}

QList<MediaPtr> Project::mediasWithType(qint32 type) const
{
    QList<MediaPtr> found;
    for (const MediaPtr &media : m_medias) {
        if (media && media->type() == type)
            found.append(media);
    }
    return found;
}

void Project::addMedia(const MediaPtr &media)
{
    if (!media)
        return;
    for (const MediaPtr &existing : m_medias) {
        if (existing && existing->isEqual(media.get()))
            return;
    }
    // Works on a copy because setMedias compares the new list with m_medias; appending in place
    // would hide the change and leave FieldMedias unmarked.
    QList<MediaPtr> medias = m_medias;
    medias.append(media);
    setMedias(medias);
}

void Project::setMedias(const QList<MediaPtr> &medias)
{
    if (!isSameMediaList(m_medias, medias))
        markFieldChanged(FieldMedias);
    // Assigned even when the lists compare the same, so the caller's objects replace the held
    // ones.
    m_medias = medias;
}

void Project::removeMedia(const MediaPtr &media)
{
    QList<MediaPtr> medias;
    for (const MediaPtr &existing : m_medias) {
        // A null argument matches nothing, so every entry is kept.
        if (!(media && existing && existing->isEqual(media.get())))
            medias.append(existing);
    }
    setMedias(medias);
}

void Project::removeMediaAtIndex(quint64 index, qint32 type)
{
    const QList<MediaPtr> ofType = mediasWithType(type);
    // The index counts only notes of that type: with types A, B, A, index 1 of type A is the third
    // note. Past the end, media is null and nothing is removed.
    const MediaPtr media = index < quint64(ofType.size()) ? ofType.at(qsizetype(index)) : MediaPtr();
    removeMedia(media);
}

QVDate Project::comparableStartAt() const
{
    // Projects without a start sort after dated ones in ascending order.
    return m_startAt.isValid() ? m_startAt : QVDate::distantFuture();
}

QVDate Project::comparableEndAt() const
{
    return m_endAt.isValid() ? m_endAt : QVDate::distantFuture();
}

QVDate Project::comparableUpdated() const
{
    return updated().isValid() ? updated() : QVDate::distantFuture();
}

namespace {

} // namespace

// ---- Pasteboard form ----

QStringList Project::writableTypesForPasteboard() const
{
    return KWPasteboardTypes::typesForString();
}

QVariantMap Project::pasteboardPropertyListForType(const QString &) const
{
    return KWPasteboardTypes::propertyListWithPlacement(
        {uuid(), QString(), comparableGroupName(), comparableSubgroupName(), contextPosition()});
}

QStringList Project::readableTypesForPasteboard()
{
    return {KWPasteboardTypes::TypeText};
}

qint32 Project::readingOptionsForType(const QString &)
{
    return KWPasteboardTypes::ReadingAsPropertyList;
}

ProjectPtr Project::fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &)
{
    const KWPasteboardTypes::Item item = KWPasteboardTypes::itemFromPropertyList(propertyList);
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    if (item.uuid.isEmpty() || !lookups)
        return {};
    ProjectPtr found = lookups->findProjectById(item.uuid);
    if (found) {
        // These setters assign without setField, so placing a dropped project marks no field as
        // changed.
        found->setComparableGroupName(item.groupName);
        found->setComparableSubgroupName(item.subgroupName);
        found->setContextPosition(item.contextPosition);
    }
    return found;
}
