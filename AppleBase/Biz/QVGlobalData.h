#pragma once

#include "Box.h"
#include "Contact.h"
#include "Context.h"
#include "Filter.h"
#include "QVDate.h"
#include "QVCachedLists.h"
#include "QVEnums.h"
#include "QVObject.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// The in-memory lists that many screens and rules need at once, taken from the signed-in user's
// database at the last reload. Every list is replaced whole by its reload; a reader that keeps a
// list keeps the old one. Main thread only.
//
// Until the first reload every list is empty and isTomorrowHidden() is false. The shared instance
// installs itself as the entities' QVCachedLists when it is made.
class QVGlobalData final : public QVCachedLists
{
public:
    // One stored box as the box list keeps it: its type, its hidden flag and the box itself.
    struct LoadedBox
    {
        QVBoxType type = QVBoxTypeNone;
        bool hidden = false;
        QVObjectPtr box;
    };
    // Reads the box table's visible rows, by position; none when the read fails.
    using BoxesLoader = std::function<std::optional<QList<LoadedBox>>()>;

    static QVGlobalData &sharedInstance();

    QVGlobalData(const QVGlobalData &) = delete;
    QVGlobalData &operator=(const QVGlobalData &) = delete;

    // Every list from the current database, in this order: contacts, boxes, filters, projects,
    // contexts, tags and goals. Run at start-up, after sign-in and after every sync.
    void reloadData();

    // The contacts that are not deleted and have accepted, sorted by name (the e-mail for a
    // contact without a name) as pinyin text, ignoring case and character width. Empty before the
    // first reload and after a failed read.
    const QList<ContactPtr> &contacts() const override { return m_contacts; }
    void reloadContacts();

    // The undeleted contexts and their names, by position, then newest first, as the context
    // table read them at the last reloadContexts(). Empty before the first reload and after a
    // failed read.
    const QList<ContextPtr> &contexts() const { return m_contexts; }
    const QStringList &contextsName() const override { return m_contextsName; }
    void reloadContexts();

    // The titles of the projects that are neither deleted, trashed, completed nor archived, by
    // status, then position, then newest first, as read at the last reloadProjects().
    const QStringList &projectsName() const { return m_projectsName; }
    void reloadProjects();

    // The titles of the goals that are neither deleted, trashed, completed nor archived, by
    // position, then newest first, as read at the last reloadGoalsName().
    const QStringList &goalsName() const { return m_goalsName; }
    void reloadGoalsName();

    // The saved filters that are not deleted, by title as pinyin text, ignoring case and
    // character width, as read at the last reloadFilters().
    const QList<FilterPtr> &filters() const { return m_filters; }
    void reloadFilters();

    // The names of the tags that are not deleted, by rank descending, then newest first, as read at
    // the last reloadTagsName().
    const QStringList &tagsName() const { return m_tagsName; }
    void reloadTagsName();

    // Whether the Tomorrow box is hidden: the hidden flag of the last Tomorrow box of the loaded
    // box list, or true when that list holds none (also after a failed read). Recomputed by every
    // reloadBoxes().
    bool isTomorrowHidden() const override { return m_isTomorrowHidden; }
    // The box list as last loaded.
    const QList<LoadedBox> &loadedBoxes() const { return m_loadedBoxes; }
    // The boxes by their type's string: the loaded boxes of the fixed box types (a later box of a
    // type replaces an earlier one; other types are passed over), plus one in-memory box each
    // for contexts, goals and filters, which no stored box ever replaces. Empty before the first
    // box reload.
    const QHash<QString, BoxPtr> &boxes() const { return m_boxes; }
    // The shown boxes of the sidebar's movable part, in the fixed order: Today, Next, Tomorrow,
    // Scheduled, Someday, Waiting.
    const QList<BoxPtr> &dynamicBoxes() const { return m_dynamicBoxes; }
    // The box of that type in boxes(), or none.
    BoxPtr boxWithType(QVBoxType type) const;
    // The first day of the Scheduled box: tomorrow's midnight when the Tomorrow box is hidden,
    // else the midnight of the day after tomorrow.
    QVDate startOfScheduled() const;
    // The reader reloadBoxes() uses; without one the box list loads empty.
    void setBoxesLoader(BoxesLoader loader);
    // Reads the box list through the loader and takes it over with setLoadedBoxes().
    void reloadBoxes();
    // Takes over a box list just read (none for a failed read, taken as an empty list) and
    // builds boxes(), dynamicBoxes() and isTomorrowHidden() from it. An entry without a box
    // object stands for an in-memory box of its type and hidden flag.
    void setLoadedBoxes(const std::optional<QList<LoadedBox>> &boxes);

private:
    QVGlobalData() { QVCachedLists::install(this); }

    bool m_isTomorrowHidden = false;
    QList<ContactPtr> m_contacts;
    QList<ContextPtr> m_contexts;
    QStringList m_contextsName;
    QStringList m_projectsName;
    QStringList m_tagsName;
    QStringList m_goalsName;
    QList<FilterPtr> m_filters;
    QList<LoadedBox> m_loadedBoxes;
    QHash<QString, BoxPtr> m_boxes;
    QList<BoxPtr> m_dynamicBoxes;
    BoxesLoader m_boxesLoader;
};
