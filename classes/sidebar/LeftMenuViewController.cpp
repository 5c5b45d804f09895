/*
 * Connects the rows of an outline view to the stored objects they name. A selection change is
 * written to m_selectionInfo first, then the row's object is looked up again and handed to the
 * delegate; selecting from code takes the same path, with m_onlyHighlightSelectedRow set
 * beforehand when the delegate must not hear of it. Folding a group shifts the kept row numbers
 * and can hide or bring back the selected child. Project commands and drops go to the rule
 * services with this controller as observer, and the edit messages come back through the
 * actorDidEdit methods. Archiving and emptying the trash only ask first and act in the alert's
 * callback.
 */
#include "LeftMenuViewController.h"

#include "LeftMenuViewController+DragDestination.h"
#include "QVLeftMenuOutlineView.h"

#include "AppDelegate.h"
#include "Box.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "KWAlertView.h"
#include "Project.h"
#include "QVAlertUtils.h"
#include "QVBizContext.h"
#include "QVBizFilter.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizTaskBulk.h"
#include "QVDBContext.h"
#include "QVDBFilter.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVGlobalData.h"
#include "QVLeftMenuModel.h"
#include "QVLeftMenuOutlineView.h"
#include "QVLog.h"
#include "QVStringHelpers.h"
#include "Task.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

LeftMenuViewController::LeftMenuViewController(QObject *parent)
    : m_model(new QVLeftMenuModel(this)), m_itemRemover(&LeftMenuViewController::removeThroughRuleServices)
{
    // The initializer list leaves the base class without a parent, so it is set here.
    setParent(parent);
    // The application object is looked up at each call, not captured, so a refresh without one
    // does nothing.
    m_dockBadgeRefresher = [] {
        if (AppDelegate *app = AppDelegate::sharedQuorvaApp())
            app->refreshDockBadge();
    };

    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_outlineView = new QVLeftMenuOutlineView(view());
    m_outlineView->setObjectName(QStringLiteral("leftMenuOutlineView"));
    m_outlineView->setHeaderHidden(true);
    m_outlineView->setUniformRowHeights(false);
    // The kept selection has room for one row only, and groupDidCollapse looks at just the first
    // selected row; both rely on single selection.
    m_outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outlineView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_outlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outlineView->setFrameShape(QFrame::NoFrame);
    m_outlineView->setAcceptDrops(true);
    m_outlineView->setDragDropMode(QAbstractItemView::DropOnly);
    // The model has to be set before the connections below: setModel gives the view a new
    // selection model, and a connection made to an earlier one would hear nothing.
    m_outlineView->setModel(m_model);
    m_outlineView->setOutlineDelegate(this);
    layout->addWidget(m_outlineView);

    // Drops go through the rule services with this controller as their observer.
    m_dragDestination = new LeftMenuDragDestination(this, this);

    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LeftMenuViewController::selectionDidChange);
    connect(m_outlineView, &QTreeView::expanded, this, &LeftMenuViewController::groupDidExpand);
    connect(m_outlineView, &QTreeView::collapsed, this, &LeftMenuViewController::groupDidCollapse);
}

LeftMenuViewController::~LeftMenuViewController()
{
    // The view goes before this object's QObject part: it must reach nothing here any more.
    if (m_outlineView) {
        // m_outlineView is a QPointer, so this block is skipped when the window has already
        // deleted the view.
        m_outlineView->setOutlineDelegate(nullptr);
        disconnect(m_outlineView, nullptr, this, nullptr);
        // The selection model is a sender of its own; disconnecting the view does not cut its
        // selectionChanged signal.
        if (QItemSelectionModel *selection = m_outlineView->selectionModel())
            disconnect(selection, nullptr, this, nullptr);
    }
}

// Each handler is looked at on its own when a drag arrives: an empty validator or acceptor leaves
// that half of the work to m_dragDestination.
void LeftMenuViewController::setDropHandlers(DropValidator validator, DropAcceptor acceptor)
{
    m_dropValidator = std::move(validator);
    m_dropAcceptor = std::move(acceptor);
}

void LeftMenuViewController::setLeftMenuDelegate(QVLeftMenuDelegate *delegate)
{
    m_leftMenuDelegate.set(delegate);
    // The drop target reports applied drops to the delegate itself, so it has to be given every
    // change of delegate too.
    m_dragDestination->setLeftMenuDelegate(delegate);
}

void LeftMenuViewController::setItemRemover(ItemRemover remover)
{
    // An empty remover brings back the default, which lets deleteItem call m_itemRemover without
    // testing it.
    m_itemRemover = remover ? std::move(remover) : ItemRemover(&LeftMenuViewController::removeThroughRuleServices);
}

bool LeftMenuViewController::shouldSelectItem(const QVLeftMenuItem &item)
{
    return QVLeftMenuModel::isSelectableType(item.type());
}

// ---- Selection ----

void LeftMenuViewController::selectionDidChange()
{
    // Runs for clicks, for selections made from code and for a cleared selection. The last has no
    // row and stops here, which is how a child hidden by a collapse stays remembered.
    const int row = selectedRow();
    if (row < 0)
        return;   // the kept selection stays as it was
    const QModelIndex index = indexForRow(row);
    const QVLeftMenuItem *item = m_model->itemAt(index);
    if (!item)
        return;
    const QModelIndex parent = index.parent();
    // A top-level row counts as its own parent. With a group at row 6 and its third child selected
    // at row 9, rowIndex becomes 6 and childRowOffset 3; for a top-level row 6 they become 6 and
    // 0.
    const int parentRow = parent.isValid() ? rowForIndex(parent) : row;
    m_selectionInfo.rowIndex = parentRow;
    m_selectionInfo.childRowOffset = row - parentRow;
    m_selectionInfo.selectItemTitle = item->title();
    m_selectionInfo.selectItemType = item->type();
    m_selectionInfo.selectItemRemoteId = item->uuid();

    // The flag covers one change only and is used up here. The kept selection above is already
    // updated, so a silent highlight is remembered just as a click is.
    if (m_onlyHighlightSelectedRow) {
        m_onlyHighlightSelectedRow = false;
        return;
    }
    // The row may name something that has left the store since the tree was built; then the row
    // stays selected but the delegate is not told.
    const QVObjectPtr object = storedObjectOfItem(*item);
    if (!object)
        return;
    if (QVLeftMenuDelegate *delegate = leftMenuDelegate())
        delegate->leftMenuDidSelectItem(object);
}

// Projects, contexts, goals and filters are read from the current database, giving null when none
// is open. Every other row type is answered from the boxes in memory and needs no database.
QVObjectPtr LeftMenuViewController::storedObjectOfItem(const QVLeftMenuItem &item) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    switch (item.type()) {
    case QVLeftMenuItemFilter:
        return database ? database->dbFilter().findIfStored(item.uuid()) : nullptr;
    case QVLeftMenuItemContext:
        return database ? database->dbContext().findById(item.uuid()) : nullptr;
    case QVLeftMenuItemProject:
        return database ? database->dbProject().findById(item.uuid()) : nullptr;
    case QVLeftMenuItemGoal:
        return database ? database->dbGoal().findById(item.uuid()) : nullptr;
    default:
        return QVGlobalData::sharedInstance().boxWithType(
            QVBoxType(QVLeftMenuItem::menuItemType2BoxType(item.type())));
    }
}

QVObjectPtr LeftMenuViewController::currentSelectedItem() const
{
    // Answers from the kept selection and not from the view, so a child hidden in a collapsed
    // group is still the current item. A type not listed here, such as the initial 0, gives null.
    const qint32 type = m_selectionInfo.selectItemType;
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    switch (type) {
    case QVLeftMenuItemInbox:
    case QVLeftMenuItemToday:
    case QVLeftMenuItemNext:
    case QVLeftMenuItemWaiting:
    case QVLeftMenuItemCompleted:
    case QVLeftMenuItemTrash:
    case QVLeftMenuItemTomorrow:
    case QVLeftMenuItemScheduled:
    case QVLeftMenuItemSomeday:
    case QVLeftMenuItemProjects:
    case QVLeftMenuItemContexts:
    case QVLeftMenuItemGoals:
        return QVGlobalData::sharedInstance().boxWithType(QVBoxType(QVLeftMenuItem::menuItemType2BoxType(type)));
    case QVLeftMenuItemProject:
        return database ? database->dbProject().findById(m_selectionInfo.selectItemRemoteId) : nullptr;
    case QVLeftMenuItemContext:
        return database ? database->dbContext().findById(m_selectionInfo.selectItemRemoteId) : nullptr;
    case QVLeftMenuItemGoal:
        return database ? database->dbGoal().findById(m_selectionInfo.selectItemRemoteId) : nullptr;
    case QVLeftMenuItemFilter:
        return database ? database->dbFilter().findIfStored(m_selectionInfo.selectItemRemoteId) : nullptr;
    default:
        return nullptr;
    }
}

void LeftMenuViewController::selectMenuForItem(const QVObjectPtr &item)
{
    // highlightMenuForItem sets the flag before it calls this method, so with no item to select
    // the flag must be dropped again.
    if (!item) {
        m_onlyHighlightSelectedRow = false;
        return;
    }
    // An item of none of the kinds tested below keeps this type. It is then searched by uuid among
    // the shown boxes, and the selection stays as it is when no box has that id.
    qint32 type = QVLeftMenuItemToday;
    if (const auto *box = item->isBox() ? dynamic_cast<const Box *>(item.get()) : nullptr)
        type = QVLeftMenuItem::boxType2MenuItemType(qint32(box->type()));
    else if (item->isProject())
        type = QVLeftMenuItemProject;
    else if (item->isFilter())
        type = QVLeftMenuItemFilter;
    else if (item->isGoal())
        type = QVLeftMenuItemGoal;
    else if (item->isContext())
        type = QVLeftMenuItemContext;
    selectItemById(item->uuid(), type);
    // The row is read back from the view: if the item has no row, the one that stayed selected is
    // scrolled into view.
    const int row = selectedRow();
    if (row >= 0)
        m_outlineView->scrollTo(indexForRow(row));
}

void LeftMenuViewController::highlightMenuForItem(const QVObjectPtr &item)
{
    // Must be set before selecting, because selectionDidChange runs inside the selection call.
    // When no change results, selectItemById clears it.
    m_onlyHighlightSelectedRow = true;
    selectMenuForItem(item);
}

QModelIndex LeftMenuViewController::topLevelIndexOfType(qint32 type) const
{
    const int row = m_model->topLevelRowOfType(type);
    return row < 0 ? QModelIndex() : m_model->topLevelIndex(row);
}

// Finds a row's index in one of three ways: fixed rows by type alone, child rows by uuid within
// their group, and box rows by the position of their id in m_dynamicBoxIds. An invalid index means
// there is no such row.
QModelIndex LeftMenuViewController::targetIndexFor(const QString &uuid, qint32 type) const
{
    switch (type) {
    case QVLeftMenuItemInbox:
    case QVLeftMenuItemProjects:
    case QVLeftMenuItemGoals:
    case QVLeftMenuItemContexts:
    case QVLeftMenuItemCompleted:
    case QVLeftMenuItemTrash:
        return topLevelIndexOfType(type);
    case QVLeftMenuItemProject:
    case QVLeftMenuItemGoal:
    case QVLeftMenuItemContext:
    case QVLeftMenuItemFilter: {
        const QModelIndex group = topLevelIndexOfType(type - 1);
        const QVLeftMenuItem *groupItem = m_model->itemAt(group);
        // Without its group in the model, or without an id, a child cannot be found; an empty id
        // must not match a row that has none.
        if (!groupItem || isEmptyString(uuid))
            return {};
        for (int i = 0; i < groupItem->children().size(); ++i) {
            if (groupItem->children().at(i)->uuid() == uuid)
                return m_model->index(i, 0, group);
        }
        return {};
    }
    default: {
        // A shown box: the box rows follow the focus header in the order of their ids.
        const int position = isEmptyString(uuid) ? -1 : int(m_dynamicBoxIds.indexOf(uuid));
        const int focusRow = m_model->topLevelRowOfType(QVLeftMenuItemFocusHeader);
        if (position < 0 || focusRow < 0)
            return {};
        // With the focus header at top-level row 3, the third id (position 2) is at row 3 + 1 + 2
        // = 6. These are top-level rows of the model, so children of expanded groups do not count.
        // The result is right only while m_dynamicBoxIds has the same order as the box rows in the
        // model.
        return m_model->topLevelIndex(focusRow + 1 + position);
    }
    }
}

bool LeftMenuViewController::selectItemById(const QString &uuid, qint32 type)
{
    const bool child = type == QVLeftMenuItemProject || type == QVLeftMenuItemGoal || type == QVLeftMenuItemContext
                       || type == QVLeftMenuItemFilter;
    // The group is opened before the row is looked up, since a child of a collapsed group has no
    // visible row. Adding the type to the kept ones also leaves the group open after later
    // rebuilds.
    if (child) {
        // The group types are one below their child types.
        insertIntoExpandedItems(type - 1);
        refreshExpandings();
    }
    const QModelIndex target = targetIndexFor(uuid, type);
    const int targetRow = target.isValid() ? rowForIndex(target) : -1;
    // Covers both a target without a visible row and one that is selected already. If the
    // highlight flag stayed set here, it would swallow the delegate message of the next real
    // selection.
    if (targetRow < 0 || targetRow == selectedRow()) {
        // No change event will follow.
        m_onlyHighlightSelectedRow = false;
        return true;
    }
    // selectionDidChange runs before this call returns, so the kept selection is up to date and
    // the flag used up by the next line.
    m_outlineView->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
    if (!m_model->itemAt(target)->expandable())
        m_model->refreshRow(target);
    return true;
}

void LeftMenuViewController::selectRow(int row)
{
    // Takes visible rows as they are and opens no group. Selecting the row that is already
    // selected changes nothing, so the delegate hears nothing.
    const QModelIndex index = indexForRow(row);
    if (!index.isValid())
        return;
    m_outlineView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                | QItemSelectionModel::Rows);
}

void LeftMenuViewController::groupDidExpand(const QModelIndex &group)
{
    const QVLeftMenuItem *item = m_model->itemAt(group);
    if (!item || !item->expandable())
        return;
    const int groupRow = rowForIndex(group);
    // A group opening above the kept row pushes it down by its number of children: with rowIndex
    // 8, opening a group of 3 at row 5 makes it 11. The kept item's own group is not above itself,
    // so its rowIndex stays.
    const qint64 childCount = item->children().size();
    // A rebuild expands the groups of the old layout again: the kept rows already count them.
    if (!m_rebuilding && groupRow < m_selectionInfo.rowIndex)
        m_selectionInfo.rowIndex += childCount;
    // Done during a rebuild as well; only the row shift and the reselection below are left out
    // then.
    insertIntoExpandedItems(item->type());
    if (m_rebuilding)
        return;
    // Brings back the selection of a child that was hidden by a collapse. Offset 2 means
    // children().at(1), and its title must still match the kept one, because the children may have
    // changed while the group was closed. It is only highlighted, as the delegate was told when it
    // was first selected.
    const qint64 offset = m_selectionInfo.childRowOffset;
    if (groupRow == m_selectionInfo.rowIndex && offset > 0 && childCount >= offset
        && item->children().at(offset - 1)->title() == m_selectionInfo.selectItemTitle)
        highlightMenuForItem(currentSelectedItem());
}

void LeftMenuViewController::groupDidCollapse(const QModelIndex &group)
{
    const QVLeftMenuItem *item = m_model->itemAt(group);
    if (!item || !item->expandable())
        return;
    // The reverse of groupDidExpand: with rowIndex 11, closing a group of 3 at row 5 brings it
    // back to 8. Skipping either side would let the kept row drift with each fold.
    const int groupRow = rowForIndex(group);
    if (groupRow < m_selectionInfo.rowIndex)
        m_selectionInfo.rowIndex -= item->children().size();
    removeFromExpandedItems(item->type());
    // A selected child is out of sight now: nothing stays selected (the kept selection still names
    // it, so that expanding the group selects it again).
    const QModelIndexList selected = m_outlineView->selectionModel()->selectedRows();
    // Clearing triggers selectionDidChange, which finds no selected row and leaves m_selectionInfo
    // alone.
    if (!selected.isEmpty() && selected.first().parent() == group)
        m_outlineView->selectionModel()->clear();
}

// ---- Commands ----

void LeftMenuViewController::editItem(const QVLeftMenuItemPtr &item)
{
    // Only child rows name something that can be edited. The object is read again from the store,
    // so the editor opens on the stored state and not on what the row shows.
    if (!item || !item->isChildItem())
        return;
    const QVObjectPtr object = storedObjectOfItem(*item);
    if (object && m_editorOpener)
        m_editorOpener(object);
}

// Projects and goals are trashed, contexts and filters deleted. Each kind is tested before its
// static cast, which checks nothing itself. The filter call takes no observer, so no edit message
// comes back through that argument. Any other kind answers false.
bool LeftMenuViewController::removeThroughRuleServices(const QVObjectPtr &item, QVItemEditDelegate *observer)
{
    if (!item)
        return false;
    if (item->isProject())
        return QVBizProject::sharedInstance().trashWithCheck(std::static_pointer_cast<Project>(item), observer);
    if (item->isContext())
        return QVBizContext::sharedInstance().deleteWithCheck(std::static_pointer_cast<Context>(item), observer);
    if (item->isFilter())
        return QVBizFilter::sharedInstance().deleteFilter(std::static_pointer_cast<Filter>(item));
    if (item->isGoal())
        return QVBizGoal::sharedInstance().trashWithCheck(std::static_pointer_cast<Goal>(item), observer);
    return false;
}

void LeftMenuViewController::deleteItem(const QVLeftMenuItemPtr &item)
{
    if (!item || !item->isChildItem())
        return;
    const QVObjectPtr object = storedObjectOfItem(*item);
    // For projects, contexts and goals, a missing object, id or title is logged as an error and
    // ends the command. A filter skips this check, and one that is no longer stored just ends it
    // quietly below.
    if (item->type() != QVLeftMenuItemFilter) {
        const bool valid = object && !isEmptyString(item->uuid()) && !isEmptyString(item->title());
        if (!QVLogProcessError(valid))
            return;
    }
    if (!object)
        return;
    // A cancelled question leaves the item where it was: only a deletion that really happened is
    // reported, whatever the answer. A cancel answers NO as a failure does, and is no error: a
    // failure has logged its own line where it happened.
    if (!m_itemRemover(object, this))
        return;
    // The remover's yes is not enough: the delegate is told only once the store no longer lists
    // the object. Without a database this cannot be confirmed, so nothing is reported then either.
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database || database->storedListedCopyOf(*object)) {
        QVLogInfo(QStringLiteral("%1 is still stored after its deletion was answered").arg(item->description()));
        return;
    }
    // The object was fetched before the deletion and is still held here, so the delegate gets it
    // although the store no longer lists it.
    if (QVLeftMenuDelegate *delegate = leftMenuDelegate())
        delegate->leftMenuDidDeleteItem(object);
}

namespace {
// The stored project of a project row; any other row logs the assertion of the command.
ProjectPtr projectOfRow(const QVLeftMenuItemPtr &item, const char *command)
{
    // `command` serves only to name the caller in the log line. A project row whose project is not
    // stored gives null without logging.
    if (!item || item->type() != QVLeftMenuItemProject) {
        QVLogAssert(QStringLiteral("item.type must be QVLeftMenuItemProject in %1").arg(QLatin1String(command)));
        return nullptr;
    }
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? database->dbProject().findById(item->uuid()) : nullptr;
}
} // namespace

void LeftMenuViewController::activeProject(const QVLeftMenuItemPtr &item)
{
    // Passing this controller as observer makes the resulting edit arrive in actorDidEditProject,
    // from where it goes on to the delegate.
    if (const ProjectPtr project = projectOfRow(item, "activeProject:"))
        QVBizProject::sharedInstance().activeWithCheck(project, this);
}

void LeftMenuViewController::deactivateProject(const QVLeftMenuItemPtr &item)
{
    if (const ProjectPtr project = projectOfRow(item, "deactivateProject:"))
        QVBizProject::sharedInstance().deactiveWithCheck(project, this);
}

void LeftMenuViewController::archiveCompleted(const QVLeftMenuItemPtr &item)
{
    Q_UNUSED(item);
    // Nothing is archived yet: the alert reports its answer to alertViewClickedButtonAtIndex,
    // which does the work.
    QVAlertUtils::alertArchiveForDelegate(this);
}

void LeftMenuViewController::emptyTrashed(const QVLeftMenuItemPtr &item)
{
    Q_UNUSED(item);
    // As with archiving, this only asks; the trash is emptied when the answer comes in.
    QVAlertUtils::alertEmptytrashForDelegate(this);
}

void LeftMenuViewController::alertViewClickedButtonAtIndex(KWAlertView *alertView, qint64 buttonIndex)
{
    // Only the first button confirms; any other answer leaves all tasks as they are.
    if (!alertView || buttonIndex != KWAlertView::firstButtonIndex)
        return;
    // Both questions share this callback, and the alert's tag tells them apart. The delegate is
    // told only after the bulk operation has succeeded, and an alert with another tag is ignored.
    if (alertView->tag() == QVAlertTagEmptyTrash) {
        if (!QVBizTaskBulk::sharedInstance().clearTrashed())
            return;
        if (QVLeftMenuDelegate *delegate = leftMenuDelegate())
            delegate->leftMenuDidClearTrashedItems();
    } else if (alertView->tag() == QVAlertTagArchive) {
        if (!QVBizTaskBulk::sharedInstance().archiveCompeleted())
            return;
        if (QVLeftMenuDelegate *delegate = leftMenuDelegate())
            delegate->leftMenuDidArchiveCompletedItems();
    }
}

// ---- Outline view ----

bool LeftMenuViewController::outlineViewRightArrowKeyPressed(QVOutlineView *)
{
    if (QVLeftMenuDelegate *delegate = leftMenuDelegate())
        delegate->leftMenuRightArrowKeyPressed();
    // The answer is the same whether or not a delegate was there to hear of the key.
    return true;
}

bool LeftMenuViewController::outlineViewValidateDrop(QVOutlineView *, const QMimeData *data, const QModelIndex &proposed)
{
    if (!data)
        return false;
    // A proposed place between rows has no item, so the validator gets a null row and decides
    // about it itself.
    if (!m_dropValidator)
        return m_dragDestination->validateDrop(*data, m_model->itemAt(proposed));
    return m_dropValidator(*data, m_model->itemAt(proposed));
}

bool LeftMenuViewController::outlineViewAcceptDrop(QVOutlineView *, const QMimeData *data, const QModelIndex &item)
{
    // Unlike validation, applying a drop needs a real row: one between rows is refused before an
    // acceptor sees it.
    const QVLeftMenuItemPtr row = m_model->itemPtrAt(item);
    if (!data || !row)
        return false;
    // A row has no widget of its own: the Scheduled date picker hangs under the row's place.
    if (!m_dropAcceptor)
        return m_dragDestination->acceptDrop(*data, *row, m_outlineView->viewport(), m_outlineView->visualRect(item));
    // A replacement acceptor gets the whole viewport as picker target, without the row's
    // rectangle.
    return m_dropAcceptor(*data, *row, m_outlineView->viewport());
}

// ---- Edit messages ----

QVItemEditDelegate *LeftMenuViewController::editTarget() const
{
    // The delegate need not take edit messages: the cast gives null when it is no
    // QVItemEditDelegate, and also when no delegate is set.
    return dynamic_cast<QVItemEditDelegate *>(leftMenuDelegate());
}

void LeftMenuViewController::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    // The actor handed in is dropped and this controller is passed on in its place; the other four
    // methods do the same for their kinds. The target is worked out anew for each message, so a
    // changed delegate takes effect at once.
    QVEditMessagePost::postTask(task, editType, editTarget(), this);
}

void LeftMenuViewController::actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType editType)
{
    QVEditMessagePost::postProject(project, editType, editTarget(), this);
}

void LeftMenuViewController::actorDidEditContext(void *, const std::shared_ptr<Context> &context, EditType editType)
{
    QVEditMessagePost::postContext(context, editType, editTarget(), this);
}

void LeftMenuViewController::actorDidEditFilter(void *, const std::shared_ptr<Filter> &filter, EditType editType)
{
    QVEditMessagePost::postFilter(filter, editType, editTarget(), this);
}

void LeftMenuViewController::actorDidEditGoal(void *, const std::shared_ptr<Goal> &goal, EditType editType)
{
    QVEditMessagePost::postGoal(goal, editType, editTarget(), this);
}
