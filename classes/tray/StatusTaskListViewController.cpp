/*
 * Shows Today's tasks in a table sized to its full height inside a scroll view, or a tip with two
 * links when there are none. m_tableData holds the groups and items, and the table reads them back
 * through the delegate methods at the end. A press on a check box passes from the viewport's event
 * filter through pressCheckBox() to toggleCompletion(), which changes the data, then the table,
 * then tells the other windows, and lastly calls layoutHeight() to resize the view and its owner
 * window. Data must change before the table is told, as the table asks for its counts here.
 */
#include "StatusTaskListViewController.h"

#include "KWColor.h"
#include "KWFlip.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWScrollView.h"
#include "QVBizTaskState.h"
#include "QVListCellDelegate.h"
#include "QVListRowData.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVStatusListActions.h"
#include "QVStoreListItemSource.h"
#include "QVDisplayText.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "Task.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

constexpr int tableInset = 10;   // the cards' distance from the view's sides
constexpr int topMargin = 5;     // above the first row; as much again below the last
constexpr int emptyLineHeight = 16;

// Asks isTask() before the static cast, which checks nothing itself; a null item and an item of
// another kind both give null.
TaskPtr asTask(const QVObjectPtr &item)
{
    return item && item->isTask() ? std::static_pointer_cast<Task>(item) : nullptr;
}

// A group's header: its name, nothing behind it and no fold button.
class StatusGroupCellPainter : public QAbstractItemDelegate
{
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The label sits 3 above the bottom of the 20-point header (below it, the rows' spacing).
        const QRectF header(option.rect.x(), option.rect.y(), option.rect.width(),
                            StatusTaskListViewController::headerRowHeight);
        // The label's rect is measured from the bottom edge and then flipped: 3 up and 16 high in
        // a 20 header leaves 1 above it.
        const QRectF label = KWFlip::rect(QRectF(8, 3, header.width() - 16, 16), header.height())
                                 .translated(header.topLeft());
        painter->save();
        QVMacAttributesHelper::groupNameAttribute().draw(*painter, label, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return index.data(Qt::SizeHintRole).toSize();
    }
};

// A link of the empty state: its text in the link style, a pointing hand over it.
class LinkButton : public QAbstractButton
{
public:
    LinkButton(const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // A click on a link leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QVMacAttributesHelper::statusListBtnAttribute().draw(painter, QRectF(rect()), text());
    }
};

QLabel *plainLabel(const QString &text, const std::optional<QColor> &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Set before the text, so that a translation containing markup characters is shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(QVMacAttributesHelper::statusListLabelAttribute().fontOr(KWFont12()));
    // Without a colour the label keeps the palette it inherits.
    if (colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *colour);
        label->setPalette(palette);
    }
    return label;
}

// Measures in the same style and with the same fallback font as plainLabel() uses, so a label's
// computed width fits its text.
double textWidth(const QString &text)
{
    return QVMacAttributesHelper::statusListLabelAttribute().size(text, KWFont12()).width();
}

} // namespace

// The data object is made before the table, because the table's delegate methods read it without a
// null check.
StatusTaskListViewController::StatusTaskListViewController(const QVListItemSource *source)
    : m_tableData(std::make_unique<QVTableData>(source ? *source : QVStoreListItemSource::shared()))
{
    QWidget *content = view();
    content->resize(viewWidth, int(emptyHeight));
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setBrush(QPalette::Window, QBrush(KWImage::imageNamed(QStringLiteral("bg-center"))));
    content->setPalette(palette);

    m_scrollView = new KWScrollView(QRect(0, 0, viewWidth, 0), false, content);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document keeps the size layoutHeight() gives it; a resizable one would be stretched to
    // the viewport and a long list could not scroll.
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setAutoFillBackground(false);
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_document = new QWidget;
    m_document->setAutoFillBackground(false);
    m_scrollView->setWidget(m_document);

    auto *table = new QVTableView(m_document);
    m_tableView = table;
    table->setHeaderDelegate(new StatusGroupCellPainter(this));
    table->setCellDelegate(new QVListCellDelegate(this));
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setDragEnabled(false);
    table->setAcceptDrops(false);
    table->viewport()->setAcceptDrops(false);
    table->setViewDelegate(this);
    // Mouse events of an item view arrive at its viewport, so the filter goes there and not on the
    // table.
    table->viewport()->installEventFilter(this);

    // Comes last: it loads the data and lays out the table, which needs the delegates and the view
    // delegate in place.
    viewDidLoad();
}

StatusTaskListViewController::~StatusTaskListViewController()
{
    // The table can still exist while this object is being destroyed, and must not call back into
    // it. The guarded pointer is null if the table went first.
    if (m_tableView) {
        m_tableView->setViewDelegate(nullptr);
        m_tableView->viewport()->removeEventFilter(this);
    }
}

void StatusTaskListViewController::viewDidLoad()
{
    // The order matters: the table counts its rows from the loaded data, and the layout then
    // measures the table. No owner window is set yet, so none is resized.
    m_tableData->loadTasksForStatusItem();
    m_tableView->reloadData();
    layoutHeight(false);
}

QVTableView *StatusTaskListViewController::tableView() const
{
    return m_tableView;
}

KWScrollView *StatusTaskListViewController::scrollView() const
{
    return m_scrollView;
}

QAbstractButton *StatusTaskListViewController::nextLink() const
{
    return m_nextLink;
}

QAbstractButton *StatusTaskListViewController::smartAddLink() const
{
    return m_smartAddLink;
}

void StatusTaskListViewController::setOwnerWindow(QWidget *window)
{
    m_ownerWindow = window;
}

void StatusTaskListViewController::setActions(QVStatusListActions *actions)
{
    m_actions = actions;
}

QVStatusListActions &StatusTaskListViewController::actions() const
{
    return m_actions ? *m_actions : QVStatusListActions::program();
}

// ---- Rows ----

qint64 StatusTaskListViewController::shownCount(qint64 group) const
{
    // A group without a key counts as showing nothing, like a folded one. The header is not
    // included here; callers add it themselves when the list is grouped.
    const std::optional<QString> key = m_tableData->groupKeyAtIndex(group);
    if (!key || !m_tableData->isGroupOpen(*key))
        return 0;
    return m_tableData->numberOfItemInGroup(group);
}

qint64 StatusTaskListViewController::numberOfRows() const
{
    qint64 rows = 0;
    const bool grouped = m_tableData->isGrouped();
    // Two open groups of 3 and 2 tasks give (3 + 1) + (2 + 1) = 7 rows; with the first one folded,
    // 1 + 3 = 4.
    for (qint64 group = 0; group < m_tableData->numberOfGroups(); ++group)
        rows += shownCount(group) + (grouped ? 1 : 0);
    return rows;
}

std::optional<QVIndexPath> StatusTaskListViewController::rowIndexToIndexPath(qint64 row) const
{
    if (row < 0)
        return std::nullopt;
    // An ungrouped list has no header rows, so the row number is the item's index in group 0.
    if (!m_tableData->isGrouped()) {
        if (m_tableData->numberOfGroups() == 0 || row >= m_tableData->numberOfItemInGroup(0))
            return std::nullopt;
        return QVIndexPath(0, row);
    }
    qint64 remaining = row;
    for (qint64 group = 0; group < m_tableData->numberOfGroups(); ++group) {
        // `remaining` counts from the current group's header, so 0 gives item -1, the header
        // itself. With open groups of 3 and 2 tasks, row 5 skips 4 rows and has 1 left, which is
        // item 0 of group 1; row 4 has 0 left, which is that group's header. Row 7 runs out of
        // groups.
        const qint64 shown = shownCount(group);
        if (shown >= remaining)
            return QVIndexPath(group, remaining - 1);
        remaining -= shown + 1;
    }
    // Past the last group: no row, rather than the first task of the list.
    return std::nullopt;
}

qint64 StatusTaskListViewController::indexPathToRowIndex(const QVIndexPath &path) const
{
    const bool grouped = m_tableData->isGrouped();
    qint64 row = 0;
    // Adds up the rows of the groups before this one, the reverse of rowIndexToIndexPath(). For
    // groups of 3 and 2, item 0 of group 1 is 4 + 0 + 1 = row 5.
    for (qint64 group = 0; group < path.section() && group < m_tableData->numberOfGroups(); ++group)
        row += shownCount(group) + (grouped ? 1 : 0);
    // A header path is logged but still answered, with the row where its group starts.
    if (path.isSection()) {
        QVLogAssert(QStringLiteral("indexPathToRowIndex:: NSIndexPath's row == -1 means it is section"));
        return row;
    }
    return row + path.row() + (grouped ? 1 : 0);
}

QVObjectPtr StatusTaskListViewController::itemAtIndexPath(const QVIndexPath &path) const
{
    // A header has no item behind it, so the data is not asked for item -1.
    if (path.isSection())
        return nullptr;
    return m_tableData->itemAtIndexPath(path);
}

QVObjectPtr StatusTaskListViewController::itemAtRowIndex(qint64 row) const
{
    const std::optional<QVIndexPath> path = rowIndexToIndexPath(row);
    return path ? itemAtIndexPath(*path) : nullptr;
}

bool StatusTaskListViewController::isHeader(qint64 row) const
{
    const std::optional<QVIndexPath> path = rowIndexToIndexPath(row);
    return path && path->isSection();
}

qint64 StatusTaskListViewController::cornerStyle(const QVIndexPath &path) const
{
    if (path.isSection())
        return 0;
    const qint64 count = m_tableData->numberOfItemInGroup(path.section());
    qint64 corners = 0;
    if (path.row() == 0)
        corners |= 3;
    // Tested separately from the first row, so that a group's single task gets both pairs of
    // corners: 3 | 12 = 15. A middle task gets 0.
    if (path.row() == count - 1)
        corners |= 12;
    return corners;
}

double StatusTaskListViewController::taskHeight() const
{
    if (m_tableData->countOfFilteredItems() == 0)
        return emptyHeight;
    // Groups of 3 and 2 open tasks need 10 + 5 * 38 + 2 * 22 = 244. Thirteen ungrouped tasks come
    // to 504 and are cut to 500, where scrolling begins.
    double height = 2 * topMargin;
    const bool grouped = m_tableData->isGrouped();
    for (qint64 group = 0; group < m_tableData->numberOfGroups(); ++group) {
        height += double(shownCount(group)) * (taskRowHeight + rowSpacing);
        if (grouped)
            height += headerRowHeight + rowSpacing;
    }
    return qMin(height, maxHeight);
}

// ---- Layout ----

void StatusTaskListViewController::layoutHeight(bool resizeOwner)
{
    QWidget *content = view();
    if (!content || !m_tableView)
        return;
    const bool empty = m_tableData->countOfFilteredItems() == 0;
    showEmptyState(empty);
    // The table gets the height of all its rows, so it has nothing to scroll itself; the scroll
    // view moves the whole document instead.
    const int tableHeight = qRound(m_tableView->totalHeightForAllItems());
    m_tableView->setGeometry(tableInset, topMargin, viewWidth - 2 * tableInset, tableHeight);
    m_document->resize(viewWidth, tableHeight + 2 * topMargin);
    // Read before the resize below, since the owner window changes by the difference between the
    // two heights.
    const int before = content->height();
    const int height = qRound(taskHeight());
    // Taken before the resize: an owner that follows its content (the tray's popup) has already
    // taken the new height when the resize returns, and would shrink twice.
    const QRect ownerFrame = m_ownerWindow ? m_ownerWindow->geometry() : QRect();
    content->resize(content->width(), height);
    m_scrollView->setGeometry(0, 0, content->width(), empty ? 0 : height);
    m_scrollView->setVisible(!empty);
    // A list that stays at the 500 limit after a completion has no change of height, so its owner
    // is left alone.
    if (!resizeOwner || height == before || !m_ownerWindow)
        return;
    QWidget *owner = m_ownerWindow;
    const QScreen *screen = owner->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Sets an absolute frame computed from the saved one, so an owner that has already followed
    // ends at the same height. When a list shrinks from 244 to 206, an owner of 258 becomes 220,
    // whether or not it got there by itself.
    owner->setGeometry(resizedOwnerFrame(ownerFrame, height - before, available));
}

QRect StatusTaskListViewController::resizedOwnerFrame(const QRect &frame, int heightChange, const QRect &available)
{
    const int height = qMax(0, frame.height() + heightChange);
    // Without a known screen there is no half to compare, so the top edge stays.
    const bool keepTop = available.isEmpty() || frame.center().y() < available.center().y();
    // On a free area 1024 high, a frame at y 800 and 200 high that loses 38 keeps its bottom edge:
    // y becomes 800 + 200 - 162 = 838.
    QRect moved(frame.x(), keepTop ? frame.y() : frame.y() + frame.height() - height, frame.width(), height);
    if (available.isEmpty())
        return moved;
    // On screen: inside the free area, its top and left edges first when it is larger.
    if (moved.bottom() > available.bottom())
        moved.moveBottom(available.bottom());
    if (moved.right() > available.right())
        moved.moveRight(available.right());
    // The top and left moves run after the bottom and right ones and so have the last word. A
    // frame 600 high in an area of 500 is first pushed 100 above the area, then brought back to
    // its top edge.
    if (moved.top() < available.top())
        moved.moveTop(available.top());
    if (moved.left() < available.left())
        moved.moveLeft(available.left());
    return moved;
}

// ---- Empty state ----

void StatusTaskListViewController::showEmptyState(bool empty)
{
    // Built at the first need and kept afterwards, so the links and their connections are made
    // once and later calls just show or hide them.
    if (empty && !m_emptyView)
        buildEmptyState();
    if (m_emptyView)
        m_emptyView->setVisible(empty);
}

void StatusTaskListViewController::buildEmptyState()
{
    auto *board = new QWidget(view());
    board->setObjectName(QStringLiteral("StatusListEmptyState"));
    board->setGeometry(0, 0, viewWidth, int(emptyHeight));
    m_emptyView = board;
    // Takes y from the bottom of the 80-high board, as the header painter does: the tip at 45
    // lands 80 - 45 - 16 = 19 from the top, the links at 17 land at 47.
    const auto frame = [](double x, double y, double width) {
        return KWFlip::rect(QRectF(x, y, width, emptyLineHeight), emptyHeight).toRect();
    };

    QLabel *tip = plainLabel(QVLocalizedString(lskey_sys_status_list_tip_no_task), KWColorFromRGB(0x333333), board);
    tip->setAlignment(Qt::AlignCenter);
    tip->setGeometry(frame(0, 45, viewWidth));

    // One line of five pieces that reads as the whole sentence and is centred as it would be:
    // each piece as wide as its text, one space between them.
    m_nextLink = new LinkButton(QVLocalizedString(lskey_sys_status_list_pick_some), board);
    m_smartAddLink = new LinkButton(QVLocalizedString(lskey_sys_status_list_add_tasks), board);
    m_nextLink->setObjectName(QStringLiteral("StatusListNextLink"));
    m_smartAddLink->setObjectName(QStringLiteral("StatusListSmartAddLink"));
    connect(m_nextLink, &QAbstractButton::clicked, this, [this] { openNext(); });
    connect(m_smartAddLink, &QAbstractButton::clicked, this, [this] { showSmartAdd(); });
    // Pairs each piece with the text it is measured by, in reading order, since the loop below
    // lays them out from left to right.
    const std::pair<QWidget *, QString> line[] = {
        {plainLabel(QVLocalizedString(lskey_sys_status_list_go_to), KWColorFromRGB(0x333333), board),
         QVLocalizedString(lskey_sys_status_list_go_to)},
        {m_nextLink, m_nextLink->text()},
        {plainLabel(QVLocalizedString(lskey_sys_status_list_or), std::nullopt, board), QVLocalizedString(lskey_sys_status_list_or)},
        {m_smartAddLink, m_smartAddLink->text()},
        {plainLabel(QVLocalizedString(lskey_sys_status_list_now), std::nullopt, board), QVLocalizedString(lskey_sys_status_list_now)},
    };
    const double space = textWidth(QStringLiteral(" "));
    // The start comes from the width of the whole translated sentence, not from the sum of the
    // pieces. The pieces therefore have to spell that sentence for the line to look centred.
    double x = (viewWidth - textWidth(QVLocalizedString(lskey_sys_status_list_tip_go_pick_some))) * 0.5;
    for (const auto &[piece, text] : line) {
        const double width = textWidth(text);
        // The width is rounded up so the last letter is not cut, while x advances by the exact
        // width and rounding does not add up along the line.
        piece->setGeometry(frame(x, 17, std::ceil(width)));
        x += width + space;
    }
    board->show();
}

// ---- Actions ----

bool StatusTaskListViewController::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && m_tableView && watched == m_tableView->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The second press of a double click belongs to the first tick: the row that has moved
        // up under the pointer meanwhile is not ticked with it.
        const bool tick = event->type() == QEvent::MouseButtonPress;
        // Returning true keeps the press from the table. Other buttons, and presses outside a
        // check box, go on to it as usual.
        if (mouse->button() == Qt::LeftButton && pressCheckBox(mouse->position().toPoint(), tick))
            return true;
    }
    return KWViewController::eventFilter(watched, event);
}

bool StatusTaskListViewController::pressCheckBox(const QPoint &position, bool tick)
{
    const int row = m_tableView->rowAt(position.y());
    // A negative row or one past the end yields no path, so such a press is left to the table, as
    // is one on a header.
    const std::optional<QVIndexPath> path = rowIndexToIndexPath(row);
    if (!path || path->isSection())
        return false;
    const QVCellLayout layout = QVListCellDelegate::layoutOfRow(m_tableView, this, *path);
    if (layout.hitTest(QPointF(position)) != QVCellElementKind::CheckBox)
        return false;
    m_tableView->setPressedSpotPosition(position);   // shown pressed while held
    if (tick)
        toggleCompletion(row);
    // The press is used up even when it does not tick or when the completion fails, because it did
    // land on the box.
    return true;
}

void StatusTaskListViewController::toggleCompletion(qint64 row)
{
    const std::optional<QVIndexPath> path = rowIndexToIndexPath(row);
    const TaskPtr task = path ? asTask(itemAtIndexPath(*path)) : nullptr;
    if (!task)
        return;
    // Completion comes first: if it is refused, the data, the table and the other windows are all
    // left as they were.
    if (!QVBizTaskState::sharedInstance().completeWithCheck(task, this))
        return;
    // Counted before the removal, as the comparison below is how the loss of an emptied group is
    // noticed.
    const qint64 groupsBefore = m_tableData->numberOfGroups();
    m_tableData->removeItemAtIndex(*path);
    m_tableData->removeFromItemLists(task, false);
    // `path` still names the task's place before the removal, which is what the table needs. If
    // group 1 held one task, the count drops from 2 to 1 and section 1 goes as a whole; otherwise
    // a single row goes.
    if (m_tableView) {
        // The group's last task takes its header with it.
        if (m_tableData->numberOfGroups() < groupsBefore)
            m_tableView->deleteSections(path->section(), path->section());
        else
            m_tableView->deleteRowsAtIndexPaths({*path});
    }
    actions().taskCompleted(task);
    // Runs after the table has dropped the row, since it measures the table. It also brings up the
    // tip when that was the last task.
    layoutHeight(true);
}

void StatusTaskListViewController::closeOwner()
{
    // With no owner set, or one already destroyed, there is nothing to close.
    if (m_ownerWindow)
        m_ownerWindow->close();
}

void StatusTaskListViewController::openNext()
{
    actions().openNextBox();
    closeOwner();
}

void StatusTaskListViewController::showSmartAdd()
{
    actions().showSmartAdd();
    closeOwner();
}

// ---- QVTableViewDelegate ----

std::optional<qint64> StatusTaskListViewController::numberOfSectionsInTableView(QVTableView *)
{
    return m_tableData->numberOfGroups();
}

std::optional<bool> StatusTaskListViewController::isGroupedTableView(QVTableView *)
{
    return m_tableData->isGrouped();
}

std::optional<qint64> StatusTaskListViewController::tableViewNumberOfRowsInSection(QVTableView *, qint64 section)
{
    // Uses the same count as the row functions above, so a folded group has no task rows in the
    // table and both number the rows alike.
    return shownCount(section);
}

std::optional<double> StatusTaskListViewController::tableViewHeightForHeaderInSection(QVTableView *, qint64)
{
    return headerRowHeight;
}

std::optional<double> StatusTaskListViewController::tableViewHeightForRowAtIndexPath(QVTableView *, const QVIndexPath &)
{
    // taskHeight() adds up the same constants; a different height here would make the view and the
    // table inside it disagree.
    return taskRowHeight;
}

bool StatusTaskListViewController::tableViewIsSectionFolded(QVTableView *, qint64 section)
{
    const std::optional<QString> key = m_tableData->groupKeyAtIndex(section);
    return key && !m_tableData->isGroupOpen(*key);
}

QVariant StatusTaskListViewController::tableViewDataForRowAtIndexPath(QVTableView *, const QVIndexPath &path, int role)
{
    // A header carries just its group's key, which StatusGroupCellPainter draws as the name; other
    // roles get nothing.
    if (path.isSection())
        return role == Qt::DisplayRole ? QVariant(m_tableData->groupKeyAtIndex(path.section()).value_or(QString()))
                                       : QVariant();
    const TaskPtr task = asTask(itemAtIndexPath(path));
    if (!task) {
        // Logged for the display role alone, so one row without a task does not log again for
        // every other role asked.
        if (role == Qt::DisplayRole)
            QVLogAssert(QStringLiteral("This row should be header"));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return stringForDisplay(task->title());
    case QVListRoles::ItemKindRole:
        return int(QVListRowKind::Task);
    case QVListRoles::RowOptionsRole: {
        QVRowOptions options;
        options.boxType = listOwner;
        options.groupBy = 0;
        options.showDetail = false;
        // Worked out at each request, so after a removal the group's new first or last task gets
        // its rounded corners the next time it is asked for.
        options.cornerStyle = cornerStyle(path);
        options.cornerRadius = 3.0;
        return QVariant::fromValue(options);
    }
    case QVListRoles::RowDataRole:
        return QVariant::fromValue(QVListRowData::taskRow(*task, listOwner, QString(), 0));
    default:
        return {};
    }
}
