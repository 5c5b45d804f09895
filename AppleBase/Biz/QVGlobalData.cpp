/*
 * Keeps in-memory copies of the lists the application reads often, such as contacts, contexts,
 * filters, names and boxes. Each reload replaces its list as a whole from the current database,
 * and without an open one the list becomes empty rather than keeping old rows. Boxes take a
 * different path: an installed loader supplies them and setLoadedBoxes() derives the lookup by
 * type, the visible list and the Tomorrow flag, on which startOfScheduled() depends. The loader
 * must therefore be installed before reloadData() for stored boxes to appear.
 */
#include "QVGlobalData.h"

#include "QVDBContact.h"
#include "QVDBFilter.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTag.h"
#include "QVDatabase.h"
#include "QVDefines.h"

QVGlobalData &QVGlobalData::sharedInstance()
{
    static QVGlobalData instance;
    return instance;
}

void QVGlobalData::reloadData()
{
    reloadContacts();
    reloadBoxes();
    reloadFilters();
    reloadProjects();
    reloadContexts();
    reloadTagsName();
    reloadGoalsName();
}

void QVGlobalData::reloadContacts()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const std::optional<QList<ContactPtr>> passed =
        database ? database->dbContact().findAllPassed() : std::nullopt;
    // A lookup that gives no list is treated like a missing database: the contacts are cleared.
    m_contacts = passed ? Contact::sortedByDisplayName(*passed) : QList<ContactPtr>();
}

void QVGlobalData::reloadContexts()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    m_contextsName = database ? database->dbContext().findAllName() : QStringList();
    m_contexts = database ? database->dbContext().findAll() : QList<ContextPtr>();
}

void QVGlobalData::reloadProjects()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    m_projectsName = database ? database->dbProject().findAllName() : QStringList();
}

void QVGlobalData::reloadGoalsName()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    m_goalsName = database ? database->dbGoal().findAllNames() : QStringList();
}

void QVGlobalData::reloadFilters()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    m_filters = database ? Filter::sortedByTitle(database->dbFilter().findAll()) : QList<FilterPtr>();
}

void QVGlobalData::reloadTagsName()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    m_tagsName = database ? database->dbTag().findAllNames() : QStringList();
}

void QVGlobalData::setBoxesLoader(BoxesLoader loader)
{
    m_boxesLoader = std::move(loader);
}

void QVGlobalData::reloadBoxes()
{
    // Without a loader this still runs with no entries, which clears the loaded boxes and counts
    // Tomorrow as hidden.
    setLoadedBoxes(m_boxesLoader ? m_boxesLoader() : std::nullopt);
}

void QVGlobalData::setLoadedBoxes(const std::optional<QList<LoadedBox>> &boxes)
{
    const QList<LoadedBox> loaded = boxes.value_or(QList<LoadedBox>());
    const QStringList &fixedTypes = QVDefines::getQuorvaBoxTypes();

    // The last loaded entry of each fixed box type, with its hidden flag.
    QHash<QString, std::pair<BoxPtr, bool>> byType;
    for (const LoadedBox &entry : loaded) {
        const QString type = boxTypeEnumToStr(entry.type);
        // Entries of other types are left out of the lookup and the visible list, but remain in
        // m_loadedBoxes, which takes the input unfiltered.
        if (!fixedTypes.contains(type))
            continue;
        // An entry whose object is missing or is not a Box gets a new Box carrying just its type
        // and hidden flag.
        BoxPtr box = std::dynamic_pointer_cast<Box>(entry.box);
        if (!box) {
            box = std::make_shared<Box>();
            box->setType(entry.type);
            box->setHidden(entry.hidden);
        }
        byType.insert(type, {box, entry.hidden});
    }

    QHash<QString, BoxPtr> boxesByType;
    for (auto it = byType.cbegin(); it != byType.cend(); ++it)
        boxesByType.insert(it.key(), it.value().first);
    // The lists of contexts, goals and filters have no stored box of their own.
    for (const QVBoxType type : {QVBoxTypeContexts, QVBoxTypeGoals, QVBoxTypeFilters}) {
        // Inserted after the loaded boxes, so for these three types the lookup returns the new box
        // even if one was loaded.
        auto box = std::make_shared<Box>();
        box->setType(type);
        boxesByType.insert(boxTypeEnumToStr(type), box);
    }

    QList<BoxPtr> dynamic;
    // Walking the fixed types gives the visible list their order, not the order in which the boxes
    // were loaded.
    for (const QString &type : fixedTypes) {
        if (type == QVStrBoxInbox || type == QVStrBoxTrash || type == QVStrBoxCompleted || type == QVStrBoxProjects)
            continue;
        const auto found = byType.constFind(type);
        if (found != byType.cend() && !found->second)
            dynamic << found->first;
    }

    const auto tomorrow = byType.constFind(QVStrBoxTomorrow);
    m_loadedBoxes = loaded;
    m_boxes = boxesByType;
    m_dynamicBoxes = dynamic;
    // An absent Tomorrow box counts as hidden, which matters because a loader may supply only the
    // visible rows.
    m_isTomorrowHidden = tomorrow == byType.cend() || tomorrow->second;
}

BoxPtr QVGlobalData::boxWithType(QVBoxType type) const
{
    // Gives a null pointer for a type that has no entry, so callers must check the result.
    return m_boxes.value(boxTypeEnumToStr(type));
}

QVDate QVGlobalData::startOfScheduled() const
{
    // While Tomorrow has its own box, scheduled tasks begin a day later: on 9 March that is 11
    // March, or 10 March when the box is hidden.
    return m_isTomorrowHidden ? QVDate::tomorrow() : QVDate::afterTomorrow();
}
