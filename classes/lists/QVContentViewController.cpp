/*
 * Shows a table of items inside a scrolling document, together with a board of text for an empty
 * list and a button for more search results. The table reports back to the page as its delegate:
 * height changes resize the document, an empty list brings up the board, and clicks open a detail
 * page on the navigation stack or ask the main window for an editor. Edits update the table,
 * unless the table made them, and are then posted as messages. A resize of the scroll view's
 * viewport sets the widths first and then the heights. Calls that need the stack or the main
 * window do nothing while the page has none.
 */
#include "QVContentViewController.h"

#include "Context.h"
#include "Goal.h"
#include "KWButtonCell.h"
#include "KWCellButton.h"
#include "KWImage.h"
#include "KWNavigationController.h"
#include "KWScrollView.h"
#include "QVPageScrollView.h"
#include "KWView.h"
#include "MainWindowController.h"
#include "Project.h"
#include "QVBizTaskConvert.h"
#include "QVEditMessagePost.h"
#include "QVLog.h"
#include "QVSmartParser.h"
#include "QVTaskInputView.h"
#include "QVLocalizedString.h"
#include "QVLocalizedKeys.h"
#include "QVMacAttributesHelper.h"
#include "QVTableData.h"
#include "QVUtils.h"
#include "QVWindowContentFactory.h"
#include "KWFont.h"
#include "QVTableView.h"
#include "QVMainWindow.h"
#include "QuorvaTableViewController.h"
#include "SearchBox.h"
#include "Task.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QWheelEvent>

namespace {
// The More Results button: its image is the whole button's backdrop and the title is centred
// over it (a plain button cell puts the title right of the image, here outside the button).
class BackdropButtonCell : public KWButtonCell
{
public:
    void drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView) override
    {
        // Both parts are given the full frame, and the image is painted first so that the title
        // lies on top of it.
        const QPixmap image = shownImage();
        if (!image.isNull())
            drawImage(painter, image, frame, controlView);
        const QString title = shownTitle();
        if (!title.isEmpty())
            drawTitle(painter, title, shownTitleAttributes(), frame, controlView);
    }
};

constexpr int searchButtonWidth = 258;
constexpr int searchButtonHeight = 32;
} // namespace

QVContentViewController::QVContentViewController(const QRect &frame, const QVListItemSource *source)
    : KWViewController(new KWScrollView(frame, false))
    , m_viewFrame(frame)
    , m_tableViewCtrl(std::make_unique<QuorvaTableViewController>(source))
{
    // The order matters: the document must exist before the board, the button and the list become
    // its children, and layoutWidth at the end touches all of them except the button.
    KWScrollView *scroll = scrollView();
    QVPreparePageScrollView(scroll, frame);

    m_documentView = new KWView(QRect(QPoint(), frame.size()), true);
    m_documentView->setAutoFillBackground(false);
    scroll->setWidget(m_documentView);

    // Starts with no height; quorvaTableDidBecomeEmpty gives it one once its texts are measured.
    m_whiteboardView = new KWView(QRect(0, 0, frame.width(), 0), true, m_documentView);
    m_whiteboardView->hide();

    m_searchButton = new KWCellButton(m_documentView, std::make_unique<BackdropButtonCell>());
    // The position is a placeholder: the button stays hidden until a subclass places and shows it.
    m_searchButton->setGeometry(0, 0, searchButtonWidth, searchButtonHeight);
    m_searchButton->setButtonImage(KWImage::imageNamed(QStringLiteral("btn-search-moreresults-ori")));
    m_searchButton->setAlternateImage(KWImage::imageNamed(QStringLiteral("btn-search-moreresults-sel")));
    KWTextAttributes title;
    title.font = KWFont12();
    title.foregroundColor = QColor(0x55, 0x5D, 0x66);
    KWParagraphStyle centred;
    centred.alignment = Qt::AlignCenter;
    title.paragraphStyle = centred;
    m_searchButton->setAttributedTitle(QVLocalizedString(lskey_more_search_results), title);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    // The lambda calls the virtual method, so a click reaches a subclass's override. Naming this
    // page as the context ends the connection when the page is destroyed.
    connect(m_searchButton, &QAbstractButton::clicked, this, [this] { globalSearchClicked(); });
    m_searchButton->hide();

    m_tableViewCtrl->setDelegate(this);
    QWidget *list = m_tableViewCtrl->view();
    list->setParent(m_documentView);
    // Leaves 10 pixels on either side, so a frame 700 wide gives a list 680 wide. The height
    // starts at 0 and comes from the table's rows.
    list->setGeometry(10, 10, frame.width() - 20, 0);
    list->show();

    // The viewport takes its new size after the scroll view's own resize: follow the viewport.
    scroll->viewport()->installEventFilter(this);
    layoutWidth();
}

QVContentViewController::~QVContentViewController()
{
    // The cast gives null when the view has already gone, and then there is no filter left to
    // remove.
    if (auto *scroll = qobject_cast<KWScrollView *>(view()))
        scroll->viewport()->removeEventFilter(this);
    // Cut before the table is torn down, so that it cannot call back into a page that is half
    // destroyed.
    if (m_tableViewCtrl)
        m_tableViewCtrl->setDelegate(nullptr);
    // The list's view lives in the document: it goes with its controller, before the page's view.
    m_tableViewCtrl.reset();
}

KWScrollView *QVContentViewController::scrollView() const
{
    // The constructor puts a KWScrollView in place, which is what makes the unchecked cast hold.
    // Code that may run while the view is being destroyed uses qobject_cast instead.
    return static_cast<KWScrollView *>(view());
}

MainWindowController *QVContentViewController::mainWindowController() const
{
    // Gives null while the page is on no stack, or when the stack's delegate is another kind of
    // object, so callers must test the result.
    KWNavigationController *stack = navigationController();
    return stack ? dynamic_cast<MainWindowController *>(stack->delegate()) : nullptr;
}

void QVContentViewController::refreshToolbarOfTopPage()
{
    // The refresh goes to whichever page is on top, which need not be this one.
    if (MainWindowController *main = mainWindowController())
        main->refreshToobarButtonsForViewController(main->topViewController());
}

void QVContentViewController::reloadData()
{
    // The table comes first because the bar's count is read from its data.
    m_tableViewCtrl->reloadData();
    refreshToolbarOfTopPage();
}

// ---- Geometry ----

void QVContentViewController::layoutWidth()
{
    KWScrollView *scroll = scrollView();
    // Before the viewport has a width, the frame given at construction stands in for it.
    const int width = scroll->viewport()->width() > 0 ? scroll->viewport()->width() : m_viewFrame.width();
    // The document is at least as high as the viewport: with a viewport of 800 by 600 and a
    // document 450 high it becomes 800 by 600, and the list gets a width of 780.
    m_documentView->resize(width, qMax(m_documentView->height(), scroll->viewport()->height()));
    m_whiteboardView->resize(width, m_whiteboardView->height());
    QWidget *list = m_tableViewCtrl->view();
    // The table is laid out again just when its width differs, so a change in height alone costs
    // no new row layout.
    if (list->width() != width - 20) {
        list->resize(width - 20, list->height());
        m_tableViewCtrl->resizeTableView();
    }
}

bool QVContentViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The view may be on its way out (deleted with its window before this page): only a whole
    // scroll view is laid out.
    const auto *scroll = qobject_cast<KWScrollView *>(view());
    if (scroll && watched == scroll->viewport() && event->type() == QEvent::Resize) {
        // Widths go first, since adjustContentSize places things by the list's height, which the
        // table's new layout may have changed.
        layoutWidth();
        adjustContentSize();
    }
    // The resize is watched, not consumed: the base class still decides whether the event goes on
    // to the viewport.
    return KWViewController::eventFilter(watched, event);
}

void QVContentViewController::showWhiteboard()
{
    // Old texts are removed first; without this, each report of an empty list would add two more
    // labels over the earlier ones.
    m_whiteboardView->clearSubviews();
    m_whiteboardView->show();
}

void QVContentViewController::hideWhiteboard()
{
    m_whiteboardView->clearSubviews();
    m_whiteboardView->hide();
}

void QVContentViewController::styleLabel(QLabel *label, const KWTextAttributes &style)
{
    label->setFont(style.fontOr(KWFont12()));
    QPalette palette = label->palette();
    // A style without a colour leaves the label's own palette colour in place.
    if (style.foregroundColor)
        palette.setColor(QPalette::WindowText, *style.foregroundColor);
    label->setPalette(palette);
}

QLabel *QVContentViewController::addBoardText(const QString &text, const QRect &frame, bool wrap)
{
    auto *label = new QLabel(m_whiteboardView);
    styleLabel(label, QVMacAttributesHelper::collectionWhiteboardViewTextAttribute());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(wrap);
    label->setText(text);
    label->setGeometry(frame);
    // A child added to a widget that is already visible stays hidden until it is shown itself.
    label->show();
    return label;
}

void QVContentViewController::quorvaTableDidChangeHeight(QuorvaTableViewController *, double from, double to)
{
    // Nearly equal heights are skipped, so rounding noise in the doubles does not cause a resize.
    if (qFuzzyCompare(from, to))
        return;
    // Works by the difference, which keeps whatever space lies above and below the list: a
    // document of 500 becomes 560 when the list grows from 100 to 160.
    m_documentView->resize(m_documentView->width(), m_documentView->height() + qRound(to - from));
}

void QVContentViewController::quorvaTableDidBecomeEmpty(QuorvaTableViewController *)
{
    // Must come before the labels are added, because it clears the board.
    showWhiteboard();
    m_whiteboardView->move(originOfWhiteboardView());
    const int top = qRound(topOfWhiteboardViewFirstRow());
    const int width = m_whiteboardView->width();
    const QVTableData &model = m_tableViewCtrl->tableData();
    const BoxPtr box = model.currBox();
    // A list without a current box is treated as type 0 when its texts are looked up.
    const qint32 boxType = box ? qint32(box->type()) : 0;
    const KWTextAttributes style = QVMacAttributesHelper::collectionWhiteboardViewTextAttribute();
    const QFont font = style.fontOr(KWFont12());
    const QString titleText = QVUtils::emptyTitleForList(model.ownerType(), boxType, false);
    const int h1 = QFontMetrics(font).height();
    addBoardText(titleText, QRect(0, top, width, h1), false);
    const QString message = QVUtils::emptyMessageForList(model.ownerType(), boxType);
    const int messageWidth = 500;
    // Measures the message wrapped at 500 pixels; the 10000 is just a height large enough not to
    // limit the text. The 8 pixels added leave some room beyond the measured lines.
    const int messageHeight = QFontMetrics(font)
                                  .boundingRect(QRect(0, 0, messageWidth, 10000), Qt::TextWordWrap, message)
                                  .height()
                              + 8;
    // Centred by the board's width: on a board 800 wide the message starts at x 150. An empty
    // message gets height 0, but its label is still made because the board's height is computed
    // from it.
    QWidget *messageView = addBoardText(message, QRect((width - messageWidth) / 2, top + h1 + 10, messageWidth,
                                                       message.isEmpty() ? 0 : messageHeight), true);
    // With a first row at 20, a title 15 high and a message 38 high, the board is 83 high. Placed
    // at y 10 it ends at 93, which makes the document 103 high.
    m_whiteboardView->resize(width, messageView->height() + top + h1 + 10);
    m_documentView->resize(m_documentView->width(), m_whiteboardView->geometry().bottom() + 1 + 10);
}

void QVContentViewController::quorvaTableFilled(QuorvaTableViewController *)
{
    // The board goes first, since a layout that still finds it shown would count it in the
    // document's height.
    hideWhiteboard();
    adjustContentSize();
}

// ---- Details ----

void QVContentViewController::pushPage(const KWViewControllerPtr &page)
{
    KWNavigationController *stack = navigationController();
    if (!page || !stack)
        return;
    // The parent is set before the push, so the new page already knows where it was opened from
    // when the stack takes it. Pages of other kinds are pushed without one.
    if (auto *content = dynamic_cast<QVContentViewController *>(page.get()))
        content->setParentObj(viewData());
    stack->pushViewController(page, false);
}

bool QVContentViewController::popThisPageLater()
{
    KWNavigationController *stack = navigationController();
    if (!stack)
        return false;
    const auto indexOf = [](const QList<KWViewControllerPtr> &pages, const KWViewController *page) {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (pages.at(i).get() == page)
                return i;
        }
        return qsizetype(-1);
    };
    // Index 0 is the bottom page, which has nothing below it to return to; -1 means this page is
    // not on the stack.
    if (indexOf(stack->viewControllers(), this) < 1)
        return false;
    // The stack carries the call: the pop may delete this page.
    QPointer<QVContentViewController> page(this);
    QMetaObject::invokeMethod(
        stack,
        [stack, page, indexOf] {
            // Looked up again because the stack may have changed since the call was queued, and
            // the page may be gone. With pages A, B, C and this page as B, the index is 1 and the
            // pop goes back to A, taking C off as well.
            const QList<KWViewControllerPtr> pages = stack->viewControllers();
            const qsizetype index = page ? indexOf(pages, page.data()) : -1;
            if (index >= 1)
                stack->popToViewController(pages.at(index - 1).get(), false);
        },
        Qt::QueuedConnection);
    // True means that the pop is queued, not that it has happened: the page is still on the stack
    // when the caller goes on.
    return true;
}

void QVContentViewController::layoutListFrom(int top)
{
    if (!view())
        return;
    QWidget *list = m_tableViewCtrl->view();
    list->move(10, top);
    // The document ends 10 pixels below the list, or below the board when that is shown.
    int bottom = list->geometry().bottom() + 1;
    if (!m_whiteboardView->isHidden()) {
        m_whiteboardView->move(originOfWhiteboardView());
        bottom = m_whiteboardView->geometry().bottom() + 1;
    }
    m_documentView->resize(m_documentView->width(), bottom + 10);
}

void QVContentViewController::showEmptyList()
{
    // The data is emptied before the refresh so that the table redraws from the empty set, and the
    // layout then measures the result.
    m_tableViewCtrl->tableData().setItems({});
    m_tableViewCtrl->refresh();
    adjustContentSize();
}

void QVContentViewController::showDetailViewForItem(const QVObjectPtr &item)
{
    if (!item)
        return;
    // The new page gets this page's size with its origin at 0, 0, as the position within the
    // parent does not matter here.
    const QRect bounds(QPoint(), view()->size());
    QVWindowContentFactory &factory = QVWindowContentFactory::current();
    // The kind must be tested before the cast to Task, which is not checked at run time. An item
    // that is none of the four kinds opens nothing.
    if (item->isTask())
        pushPage(factory.makeTaskPane(std::static_pointer_cast<Task>(item), bounds, this, viewData()));
    else if (item->isProject() || item->isGoal() || item->isContext())
        pushPage(factory.makeListPage(item, bounds, false, this));
}

void QVContentViewController::openItem(const QVObjectPtr &item)
{
    showDetailViewForItem(item);
}

void QVContentViewController::askEditItem(const QVObjectPtr &item)
{
    if (MainWindowController *main = mainWindowController())
        main->showEditorForItem(item);
}

void QVContentViewController::quorvaTableDidDoubleClickItem(QuorvaTableViewController *, const QVObjectPtr &item,
                                                            const QVIndexPath &)
{
    openItem(item);
}

void QVContentViewController::quorvaTableAskedEditItem(QuorvaTableViewController *, const QVObjectPtr &item,
                                                       const std::optional<QVIndexPath> &)
{
    askEditItem(item);
}

void QVContentViewController::scrollWheel(QWheelEvent *event)
{
    // Sent straight to the viewport so that the page scrolls. sendEvent works at once and does not
    // take ownership, so the event stays with the caller.
    if (event)
        QApplication::sendEvent(scrollView()->viewport(), event);
}

// ---- Menus ----

void QVContentViewController::popUpMenu(QMenu *menu, QWidget *button)
{
    // The menus are created without a parent, so closing is what frees them.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_openMenu = menu;
    const QPoint at = button ? button->mapToGlobal(QPoint(0, 0)) : QCursor::pos();
    // Opens upward, with the menu's lower edge at the button's top: a button at y 700 and a menu
    // 120 high give y 580. popup() returns at once, so the choice arrives later through the
    // actions' signals.
    menu->popup(QPoint(at.x(), at.y() - menu->sizeHint().height()));
}

QMenu *QVContentViewController::makeGroupbyMenu()
{
    auto *menu = new QMenu;
    menu->setObjectName(QStringLiteral("GroupByMenu"));
    const QString current = m_tableViewCtrl->currGroupbyOption();
    for (const QString &option : m_tableViewCtrl->groupbyOptions()) {
        QAction *action = menu->addAction(option);
        action->setCheckable(true);
        action->setChecked(option == current);
        // The option is captured by value because the loop variable is gone by the time the action
        // fires. The option's text is also its identity in groupbyChanged.
        connect(action, &QAction::triggered, this, [this, option] { groupbyChanged(option); });
    }
    return menu;
}

void QVContentViewController::groupbyChanged(const QString &title)
{
    // Choosing the ticked option again leaves the list as it is, without regrouping.
    if (title == m_tableViewCtrl->currGroupbyOption())
        return;
    m_tableViewCtrl->changeGroupMethodTo(title);
    adjustContentSize();
}

QList<QVContentViewController::TagFilterEntry> QVContentViewController::tagFilterEntries() const
{
    // The titles go by position: 0 clears the filter, 1 stands for untagged items, and tags start
    // at 2. value() gives empty text when the list is shorter than that.
    const QStringList titles = m_tableViewCtrl->tagsOfItems();
    const std::optional<QStringList> selected = m_tableViewCtrl->selectedTags();
    // A missing selection and an empty one both mean no filter, and this flag keeps the later
    // entries from reading a missing selection.
    const bool nothing = !selected || selected->isEmpty();
    QList<TagFilterEntry> entries;
    entries.append({TagFilterEntry::Nothing, titles.value(0), nothing});
    entries.append({TagFilterEntry::Untagged, titles.value(1), !nothing && selected->contains(QString())});
    for (qsizetype i = 2; i < titles.size(); ++i)
        entries.append({TagFilterEntry::Tag, titles.at(i), !nothing && selected->contains(titles.at(i))});
    return entries;
}

QMenu *QVContentViewController::makeTagFilterMenu()
{
    auto *menu = new QMenu;
    menu->setObjectName(QStringLiteral("FilterMenu"));
    const QList<TagFilterEntry> entries = tagFilterEntries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Divides the two fixed entries from the tags, and is added only when there is at least
        // one tag.
        if (i == 2)
            menu->addSeparator();
        const TagFilterEntry entry = entries.at(i);
        QAction *action = menu->addAction(entry.title);
        action->setCheckable(true);
        action->setChecked(entry.checked);
        connect(action, &QAction::triggered, this, [this, entry] { tagFilterChanged(entry); });
    }
    return menu;
}

// The selection holds tag names and, for the untagged entry, a null text; no selection shows
// every item.
void QVContentViewController::tagFilterChanged(const TagFilterEntry &entry)
{
    QStringList selection;
    switch (entry.kind) {
    case TagFilterEntry::Nothing:
        break;
    case TagFilterEntry::Untagged:
        selection = {QString()};
        break;
    case TagFilterEntry::Tag: {
        // Skips the two fixed titles, so they cannot be taken for tag names.
        const QStringList tags = m_tableViewCtrl->tagsOfItems().mid(2);
        for (const QString &name : m_tableViewCtrl->selectedTags().value_or(QStringList())) {
            // Drops the null text, so picking a tag ends the untagged choice, and also drops names
            // the list no longer offers.
            if (!name.isNull() && tags.contains(name))
                selection.append(name);
        }
        // A second click takes a tag out: with "a" and "b" selected, clicking "b" leaves "a", and
        // clicking "a" after that leaves nothing.
        if (selection.contains(entry.title))
            selection.removeAll(entry.title);
        else
            selection.append(entry.title);
        break;
    }
    }
    // An empty selection is passed on as no selection, so that removing the last tag brings back
    // all items.
    m_tableViewCtrl->filterItems(selection.isEmpty() ? std::nullopt : std::optional<QStringList>(selection));
    adjustContentSize();
    refreshToolbarOfTopPage();
}

// ---- Bars ----

std::optional<QVAttributedString> QVContentViewController::countTitle() const
{
    const QVTableData &model = m_tableViewCtrl->tableData();
    const qint32 boxType = model.ownerBoxType();
    // The lists of projects, goals and contexts count what is not completed; other lists count
    // what the filter lets through.
    const qsizetype count = (boxType == QVBoxTypeProjectList || boxType == QVBoxTypeGoalList
                             || boxType == QVBoxTypeContextList)
                                ? model.countOfUncompletedFilterItems()
                                : model.countOfFilteredItems();
    // No title at all is given for zero, so the bar does not show "0 items".
    if (count == 0)
        return std::nullopt;
    const QString text = QString::number(count) + QStringLiteral(" ")
                         + QVLocalizedString(count == 1 ? lskey_topbar_item : lskey_topbar_items);
    return QVMacAttributesHelper::windowTopTaskCountAttribute().attributedString(text);
}

QStringList QVContentViewController::toolbarAllowedItemIdentifiers(const QString &)
{
    return {};
}

std::optional<int> QVContentViewController::toolbarStateOfButton(const QString &itemIdentifier)
{
    if (itemIdentifier == QVToolbarItemIdentifierTagFilter) {
        const std::optional<QStringList> selected = m_tableViewCtrl->selectedTags();
        // Gives -1 while tags narrow the list and 1 otherwise, which is why tagFilterChanged has
        // the bar refreshed.
        return !selected || selected->isEmpty() ? 1 : -1;
    }
    return 1;
}

std::optional<bool> QVContentViewController::toolbarEnabledOfButton(const QString &)
{
    return true;
}

std::optional<double> QVContentViewController::toolbarAlphaOfButton(const QString &)
{
    return 1.0;
}

std::optional<bool> QVContentViewController::toolbarNeedRefreshField(const QString &)
{
    return true;
}

std::optional<QVAttributedString> QVContentViewController::toolbarAttributedStringOfField(const QString &)
{
    return countTitle();
}

bool QVContentViewController::toolbarAnswers(QVToolbarAction action) const
{
    // An action not listed here is refused, so a subclass that handles more must name it in its
    // own override and pass the rest on to this one.
    switch (action) {
    case QVToolbarAction::ClickNew:
    case QVToolbarAction::ClickGroup:
    case QVToolbarAction::ClickTagFilter:
    case QVToolbarAction::SearchFieldDidChange:
        return true;
    default:
        return false;
    }
}

void QVContentViewController::toolbarDidClickNewButton(QWidget *)
{
    // The task carries no preset; a page whose new tasks belong somewhere must override this.
    askEditItem(std::make_shared<Task>());
}

void QVContentViewController::toolbarDidClickGroupButton(QWidget *sender)
{
    popUpMenu(makeGroupbyMenu(), sender);
}

void QVContentViewController::toolbarDidClickTagFilterButton(QWidget *sender)
{
    popUpMenu(makeTagFilterMenu(), sender);
}

void QVContentViewController::toolbarSearchFieldDidChange(QWidget *, const QString &text)
{
    // Clearing the field also arrives here, and must not open a search page for nothing.
    if (text.isEmpty())
        return;
    KWViewControllerPtr page = QVWindowContentFactory::current().makeListPage(
        SearchBox::initWithKey(text), QRect(QPoint(), view()->size()), false, this);
    if (page && navigationController())
        navigationController()->pushViewController(page, false);
}

// ---- Edits ----

void QVContentViewController::actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType)
{
    // The actor is compared by address alone. When the table made the edit it is skipped, so the
    // change is not applied to it a second time; the message is posted in both cases, with this
    // page named as its source.
    if (actor != m_tableViewCtrl.get())
        m_tableViewCtrl->updateItem(task);
    QVEditMessagePost::postTask(task, editType, editParent(), this);
}

void QVContentViewController::actorDidEditProject(void *actor, const std::shared_ptr<Project> &project,
                                                  EditType editType)
{
    if (actor != m_tableViewCtrl.get())
        m_tableViewCtrl->updateItem(project);
    QVEditMessagePost::postProject(project, editType, editParent(), this);
}

void QVContentViewController::actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType)
{
    if (actor != m_tableViewCtrl.get())
        m_tableViewCtrl->updateItem(goal);
    QVEditMessagePost::postGoal(goal, editType, editParent(), this);
}

void QVContentViewController::actorDidEditContext(void *actor, const std::shared_ptr<Context> &context,
                                                  EditType editType)
{
    if (actor != m_tableViewCtrl.get())
        m_tableViewCtrl->updateItem(context);
    QVEditMessagePost::postContext(context, editType, editParent(), this);
}

void QVContentViewController::didUpdateItem(const QVObjectPtr &item)
{
    // Updates the table without posting, unlike the actorDidEdit methods, so an update that comes
    // in is not sent round again.
    m_tableViewCtrl->updateItem(item);
}

void QVContentViewController::tableViewSelectFirstItemRow()
{
    QuorvaTableViewController &list = *m_tableViewCtrl;
    const QVTableData &model = list.tableData();
    for (qsizetype section = 0; section < model.numberOfGroups(); ++section) {
        // Groups without rows are passed over: with row counts 0, 0 and 3, the item at section 2,
        // row 0 is selected. A missing count is taken as 0.
        if (list.tableViewNumberOfRowsInSection(list.tableView(), section).value_or(0) > 0) {
            if (const QVObjectPtr item = model.itemAtIndexPath(QVIndexPath(section, 0))) {
                list.selectItem(item);
                if (list.tableView())
                    list.tableView()->setFocus();
            }
            // The search ends at the first group with rows, even if the model has no item there.
            return;
        }
    }
}

std::shared_ptr<Task> QVContentViewController::taskFromInputLine(QVTaskInputView *input, const QString &text,
                                                                 bool ignoreContext)
{
    QVSmartParser &parser = QVSmartParser::sharedParser();
    if (ignoreContext)
        parser.setIgnoreContext(true);
    else
        parser.setIgnoreProject(true);
    const QVSmartTaskData data = parser.parser(text);
    // The line becomes a task in two steps, parsed data first and then the conversion. A failure
    // in the second leaves the pointer empty, which is what the caller gets back.
    const std::shared_ptr<Task> task = QVBizTaskConvert::sharedInstance().makeTaskFromTaskData(data, this);
    if (!QVLogProcessError(task)) {
        // The typed line is not lost: it goes back to be corrected, and the user is told.
        if (input)
            input->putBackNotUnderstoodLine(text);
        return nullptr;
    }
    return task;
}
