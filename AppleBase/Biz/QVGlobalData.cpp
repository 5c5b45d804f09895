#include "QVGlobalData.h"

#include "QVDBContact.h"
#include "QVDBProject.h"
#include "QVDBTag.h"
#include "QVDatabase.h"

QVGlobalData &QVGlobalData::sharedInstance()
{
    static QVGlobalData instance;
    return instance;
}

void QVGlobalData::reloadContacts()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const std::optional<QList<ContactPtr>> passed =
        database ? database->dbContact().findAllPassed() : std::nullopt;
    m_contacts = passed ? Contact::sortedByDisplayName(*passed) : QList<ContactPtr>();
}

void QVGlobalData::reloadContexts()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    m_contextsName = database ? database->dbContext().findAllName() : QStringList();
    m_contexts = database ? database->dbContext().findAll() : QList<ContextPtr>();
}

void QVGlobalData::reloadProjectsName()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    m_projectsName = database ? database->dbProject().findAllName() : QStringList();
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
    setLoadedBoxes(m_boxesLoader ? m_boxesLoader() : std::nullopt);
}

void QVGlobalData::setLoadedBoxes(const std::optional<QList<LoadedBox>> &boxes)
{
    const QList<LoadedBox> loaded = boxes.value_or(QList<LoadedBox>());
    bool tomorrowHidden = true;
    for (const LoadedBox &box : loaded) {
        if (box.type == QVBoxTypeTomorrow)
            tomorrowHidden = box.hidden;   // a later row of the same type replaces an earlier one
    }
    m_loadedBoxes = loaded;
    m_isTomorrowHidden = tomorrowHidden;
}
