#pragma once

// The stored names quick add is tried against, shared by the parser's tests and its fuzz target:
// contexts "phone", "home" and "monday", projects "Home" and "Errands", the tag "urgent task".
// Needs only AppleBase and an open database.

#include "Context.h"
#include "Project.h"
#include "QVDatabase.h"
#include "QVDBContext.h"
#include "QVDBProject.h"
#include "QVDBTag.h"
#include "QVGlobalData.h"
#include "Tag.h"

#include <QUuid>
#include <functional>
#include <memory>

namespace QuickAddNames {

template<typename T>
bool store(const QString &title, const std::function<bool(const std::shared_ptr<T> &)> &save)
{
    auto item = std::make_shared<T>();
    item->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    item->setTitle(title);
    return save(item);
}

// Saves the names into the current database and reloads QVGlobalData's lists.
inline bool storeAndReload()
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return false;
    for (const QString &name : {QStringLiteral("phone"), QStringLiteral("home"), QStringLiteral("monday")}) {
        if (!store<Context>(name, [&](const ContextPtr &c) { return db->dbContext().save(c, true); }))
            return false;
    }
    for (const QString &name : {QStringLiteral("Home"), QStringLiteral("Errands")}) {
        if (!store<Project>(name, [&](const ProjectPtr &p) { return db->dbProject().save(p, true); }))
            return false;
    }
    if (!store<Tag>(QStringLiteral("urgent task"), [&](const TagPtr &t) { return db->dbTag().save(t, true); }))
        return false;
    QVGlobalData::sharedInstance().reloadContexts();
    QVGlobalData::sharedInstance().reloadProjects();
    QVGlobalData::sharedInstance().reloadTagsName();
    return true;
}

} // namespace QuickAddNames
