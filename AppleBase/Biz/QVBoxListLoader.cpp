/*
 * Reads the current database's box table into entries for QVGlobalData and registers that read as
 * its loader, so the database is looked up afresh on every reload.
 */
#include "QVBoxListLoader.h"

#include "QVDBBox.h"
#include "QVDatabase.h"

std::optional<QList<QVGlobalData::LoadedBox>> loadBoxListFromBoxTable()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return std::nullopt;
    QList<QVGlobalData::LoadedBox> boxes;
    for (const BoxPtr &box : database->dbBox().findAll())
        boxes << QVGlobalData::LoadedBox{box->type(), box->hidden(), box};
    return boxes;
}

void installBoxListLoader()
{
    QVGlobalData::sharedInstance().setBoxesLoader(&loadBoxListFromBoxTable);
}
