/*
 * Drives the list page of a single box on top of the general list page: the box type decides the
 * title, the bar items and what a new item is. Search text narrows the table in place and brings
 * up the button that leads to a full search page. The table, that button and the empty-list board
 * are placed by hand in one document view, so a change to the list is followed by a fresh document
 * height. The choice of one or all items lives in the settings store, from which the bar reads its
 * button states.
 */
#include "QVBoxContentViewController.h"

#include "Context.h"
#include "Goal.h"
#include "KWCellButton.h"
#include "KWView.h"
#include "Project.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVPropertyList.h"
#include "QVTableData.h"
#include "QVWindowContentFactory.h"
#include "KWNavigationController.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"
#include "SearchBox.h"
#include "Task.h"

#include <QAbstractAnimation>

namespace {
bool isListOfLists(qint32 type)
{
    // toolbarDidClickAddButton has a case for the same three types, so a type added here needs one
    // there, or its Add button does nothing.
    return type == QVBoxTypeProjects || type == QVBoxTypeContexts || type == QVBoxTypeGoals;
}

// A localized format with its "%d" and "%@" places filled in order.
QString formatted(const QString &format, const QStringList &values)
{
    // "%d of %d" with "3" and "5" gives "3 of 5". A place without a value becomes empty text,
    // surplus values are dropped, and a percent sign before another letter is copied as it stands.
    QString text;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == u'%' && i + 1 < format.size() && (format.at(i + 1) == u'd' || format.at(i + 1) == u'@')) {
            text += values.value(next++);
            // Steps over the letter after the percent sign; the loop's own step then moves on to
            // the next character.
            ++i;
        } else {
            text += format.at(i);
        }
    }
    return text;
}

std::shared_ptr<QVPropertyList> settings()
{
    return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
}
} // namespace

QVBoxContentViewController::QVBoxContentViewController(const QRect &frame, const BoxPtr &box,
                                                       const QVListItemSource *source)
    : QVContentViewController(frame, source)
    , m_box(box)
{
    // The base constructor has already built the view and the table. Virtual calls made from here
    // stop at this class, so listTop() gives 10 in this first layout even when a subclass
    // overrides it.
    view()->setWindowTitle(titleForBox(boxType()));
    tableViewCtrl()->loadDataForObject(m_box);
    adjustContentSize();
}

QString QVBoxContentViewController::titleForBox(qint32 type)
{
    switch (type) {
    case QVBoxTypeContexts:
        return QVLocalizedString(lskey_contexts);
    case QVBoxTypeGoals:
        return QVLocalizedString(lskey_goals);
    case QVBoxTypeProjects:
        return QVLocalizedString(lskey_projects);
    default:
        return QVLocalizedString(boxTypeEnumToStr(QVBoxType(type)));
    }
}

// ---- Layout ----

void QVBoxContentViewController::placeListAndBoard(int top)
{
    tableViewCtrl()->view()->move(10, top);
    settleDocumentHeight();
}

// The document ends under the list, the more-results button or the board, whichever is shown last.
void QVBoxContentViewController::settleDocumentHeight()
{
    // QRect's bottom() is top + height - 1, hence the + 1: a list at y 10 with height 100 ends at
    // 110, and the document becomes 120 high.
    int bottom = tableViewCtrl()->view()->geometry().bottom() + 1;
    if (!searchButton()->isHidden())
        bottom = searchButton()->geometry().bottom() + 1;
    // Tested last, so a shown board decides the height over the button. isHidden() is used since
    // isVisible() is also false while a parent is not yet on screen.
    if (!whiteboardView()->isHidden()) {
        whiteboardView()->move(originOfWhiteboardView());
        bottom = whiteboardView()->geometry().bottom() + 1;
    }
    documentView()->resize(documentView()->width(), bottom + 10);
}

void QVBoxContentViewController::adjustContentSize()
{
    // The list goes first because the button's y is worked out from the list's bottom edge.
    placeListAndBoard(listTop());
    if (!searchButton()->isHidden())
        showSearchButton();
}

void QVBoxContentViewController::refresh()
{
    // With no current record for this type the old box stays, so a failed lookup does not leave
    // the page without its box.
    if (const BoxPtr current = QVGlobalData::sharedInstance().boxWithType(QVBoxType(boxType())))
        m_box = current;
    tableViewCtrl()->loadDataForObject(m_box);
    adjustContentSize();
}

void QVBoxContentViewController::didUpdateItem(const QVObjectPtr &item)
{
    // A change to the box itself reloads the whole list; other items take the base class's path,
    // which updates them in the table.
    if (item && item->isBox() && m_box && m_box->isEqual(item.get())) {
        refresh();
        return;
    }
    QVContentViewController::didUpdateItem(item);
}

void QVBoxContentViewController::actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType)
{
    // The Projects list is reloaded before the base class hands the task to the table and posts
    // the edit.
    if (boxType() == QVBoxTypeProjects)
        refresh();
    QVContentViewController::actorDidEditTask(actor, task, editType);
}

// ---- In-list search ----

void QVBoxContentViewController::showSearchButton()
{
    QWidget *list = tableViewCtrl()->view();
    KWCellButton *button = searchButton();
    // A list at y 10 with height 200 ends at 210, so the button sits at 220; being 32 high, it
    // makes the document 262 high.
    const int y = list->geometry().bottom() + 1 + 10;
    button->move((view()->width() - button->width()) / 2, y);
    button->show();
    documentView()->resize(documentView()->width(), y + button->height() + 10);
}

void QVBoxContentViewController::hideSearchButton()
{
    documentView()->resize(documentView()->width(), tableViewCtrl()->view()->geometry().bottom() + 1 + 10);
    searchButton()->hide();
}

void QVBoxContentViewController::toolbarSearchFieldDidChange(QWidget *, const QString &text)
{
    // The key is kept because globalSearchClicked builds the full search from it later.
    m_searchKey = text;
    tableViewCtrl()->searchItems(m_searchKey);
    if (!m_searchKey.isEmpty())
        showSearchButton();
    else
        hideSearchButton();
    // The count in the bar is taken from the filtered items, so it has to be read again after the
    // list narrows or widens.
    refreshToolbarOfTopPage();
}

void QVBoxContentViewController::globalSearchClicked()
{
    KWViewControllerPtr page = QVWindowContentFactory::current().makeListPage(
        SearchBox::initWithKey(m_searchKey), QRect(QPoint(), view()->size()), false, this);
    if (page && navigationController())
        navigationController()->pushViewController(page, false);
    // Runs even when no page could be pushed, so the list is shown unnarrowed again in either
    // case.
    tableViewCtrl()->searchItems(QString());
    hideSearchButton();
}

// ---- Bars ----

QStringList QVBoxContentViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    // Bars other than the bottom one get the title and the path, whatever the box type.
    if (toolbarIdentifier != QVToolbarIdentifierBottom)
        return {QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar};
    const qint32 type = boxType();
    QStringList items;
    if (!isListOfLists(type))
        items << QVToolbarItemIdentifierNew << QVToolbarItemIdentifierTagFilter;
    else
        items << QVToolbarItemIdentifierAdd;
    // Next ends up with New, tag filter, group-by and its three show items; Trash gets New and tag
    // filter; Projects gets Add alone.
    if (!isListOfLists(type) && type != QVBoxTypeScheduled && type != QVBoxTypeTrash)
        items << QVToolbarItemIdentifierGroupby;
    if (type == QVBoxTypeNext)
        items << QVToolbarItemidentifierShowOne << QVToolbarItemidentifierShowAll << QVToolbarItemidentifierOneAllView;
    return items;
}

std::optional<int> QVBoxContentViewController::toolbarStateOfButton(const QString &itemIdentifier)
{
    // With no store or no saved choice the text is empty, which counts as "all": show-one then
    // gives 0 and show-all gives 1.
    const std::shared_ptr<QVPropertyList> store = settings();
    const QString stored = store ? store->objectForKey(QVKeyShowOneOrAllItems).toString() : QString();
    if (itemIdentifier == QVToolbarItemidentifierShowOne)
        return stored == QVStrShowItemsOptionOne ? 1 : 0;
    if (itemIdentifier == QVToolbarItemidentifierShowAll)
        return stored.isEmpty() || stored == QVStrShowItemsOptionAll ? 1 : 0;
    return QVContentViewController::toolbarStateOfButton(itemIdentifier);
}

std::optional<QVAttributedString> QVBoxContentViewController::projectsCountTitle() const
{
    qsizetype active = 0;
    qsizetype inactive = 0;
    // Counting the filtered items makes the title follow the search and tag filter. The check on
    // the kind of item must stay ahead of the static_cast below, which does not test it.
    for (const QVObjectPtr &item : tableViewCtrl()->tableData().filteredItems()) {
        if (!item || !item->isProject()) {
            QVLogAssert(QStringLiteral("Project list containing a object is not project: %1")
                            .arg(item ? item->uuid() : QStringLiteral("(null)")));
            continue;
        }
        if (static_cast<const Project &>(*item).isActive())
            ++active;
        else
            ++inactive;
    }
    if (active == 0 && inactive == 0)
        return std::nullopt;
    QString text;
    // 3 active and 1 inactive use the format with two numbers. 2 active and none inactive use the
    // active format with "2" and the plural word; a count of 1 takes the singular.
    if (active > 0 && inactive > 0) {
        text = formatted(QVLocalizedString(lskey_topbar_project_list_both_items_formatter),
                         {QString::number(active), QString::number(inactive)});
    } else {
        const qsizetype count = active > 0 ? active : inactive;
        const char *format = active > 0 ? lskey_topbar_project_list_active_items_formatter
                                        : lskey_topbar_project_list_inactive_items_formatter;
        text = formatted(QVLocalizedString(format),
                         {QString::number(count),
                          QVLocalizedString(count == 1 ? lskey_topbar_item_middle : lskey_topbar_items_middle)});
    }
    return QVMacAttributesHelper::windowTopTaskCountAttribute().attributedString(text);
}

std::optional<QVAttributedString> QVBoxContentViewController::toolbarAttributedStringOfField(const QString &itemIdentifier)
{
    if (boxType() == QVBoxTypeProjects)
        return projectsCountTitle();
    return QVContentViewController::toolbarAttributedStringOfField(itemIdentifier);
}

bool QVBoxContentViewController::toolbarAnswers(QVToolbarAction action) const
{
    // The answer does not depend on the box type; which of these buttons a box has is settled by
    // toolbarAllowedItemIdentifiers.
    switch (action) {
    case QVToolbarAction::ClickAdd:
    case QVToolbarAction::ClickShowOne:
    case QVToolbarAction::ClickShowAll:
        return true;
    default:
        return QVContentViewController::toolbarAnswers(action);
    }
}

void QVBoxContentViewController::toolbarDidClickNewButton(QWidget *)
{
    auto task = std::make_shared<Task>();
    // The box's attribute and start are set before the editor gets the task, so it opens with them
    // filled in.
    task->setAttributeAndStartWithBoxType(QVBoxType(boxType()));
    askEditItem(task);
}

void QVBoxContentViewController::toolbarDidClickAddButton(QWidget *)
{
    switch (boxType()) {
    case QVBoxTypeContexts:
        askEditItem(std::make_shared<Context>());
        break;
    case QVBoxTypeGoals:
        askEditItem(std::make_shared<Goal>());
        break;
    case QVBoxTypeProjects:
        askEditItem(std::make_shared<Project>());
        break;
    default:
        break;
    }
}

void QVBoxContentViewController::showOneOrAll(bool one)
{
    // Without a store the choice still applies to this list but is not saved. toolbarStateOfButton
    // reads the same key.
    if (const std::shared_ptr<QVPropertyList> store = settings()) {
        store->setObject(one ? QVStrShowItemsOptionOne : QVStrShowItemsOptionAll, QVKeyShowOneOrAllItems);
        store->synchronize();
    }
    // The flag must be set before the reload for the rows to follow it, and the layout comes last
    // because it measures the reloaded list.
    tableViewCtrl()->tableData().setShowOnlyOne(one);
    tableViewCtrl()->reloadData();
    adjustContentSize();
}

void QVBoxContentViewController::toolbarDidClickShowOneButton(QWidget *)
{
    showOneOrAll(true);
}

void QVBoxContentViewController::toolbarDidClickShowAllButton(QWidget *)
{
    showOneOrAll(false);
}
