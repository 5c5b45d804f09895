/*
 * Shows a sectioned list in a Qt table and lets callers work with section paths instead of flat
 * rows. Updates go to the flat model, whose row signals make the table measure the affected
 * heights again. Painting goes through RowPainter to the header or cell delegate, and clicks and
 * keys are turned into calls of the view delegate. A drag begun here leaves its rows in
 * m_draggingRows, which the drop handlers use to correct the target, while m_dropIndicatorRow
 * holds the line that paintEvent draws. Callers change their own data first and then tell the
 * table, since counts and heights are asked of the delegate during the update.
 */
#include "QVTableView.h"

#include "KWColor.h"
#include "QVDragEntry.h"
#include "QVGroupRowView.h"
#include "QVListCellLayouts.h"
#include "QVLog.h"
#include "QVTableFlatModel.h"
#include "QVTableViewDelegate.h"
#include "QVTaskRowView.h"

#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Used for headers and items alike when the view delegate gives no height.
constexpr int defaultRowHeight = 36;
// Part of every flat row's height, and cut off again by cellRect. QVTableSections::totalHeight
// adds the same 2 per row by itself, so the two must change together.
constexpr int rowSpacing = 2;
constexpr int headerBandHeight = 24;

QString pathText(const QVIndexPath &path)
{
    return QStringLiteral("(%1, %2)").arg(QString::number(path.section()), QString::number(path.row()));
}

// The plain header: a fold triangle and the title with its count.
class PlainHeaderDelegate : public QAbstractItemDelegate
{
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The same rectangle that pressHeader tests, so the triangle drawn and the spot that folds
        // stay in step.
        const QRect button = QVTableView::foldButtonRect(option.rect);
        QPolygonF triangle;
        // Points right when the section is folded and down when it is open.
        if (index.data(QVTableRoles::FoldedRole).toBool())
            triangle << QPointF(button.left() + 3, button.top() + 2) << QPointF(button.right() - 2, button.center().y() + 0.5)
                     << QPointF(button.left() + 3, button.bottom() - 1);
        else
            triangle << QPointF(button.left() + 2, button.top() + 3) << QPointF(button.right() - 1, button.top() + 3)
                     << QPointF(button.center().x() + 0.5, button.bottom() - 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(KWColorFromRGB(0x888888));
        painter->drawPolygon(triangle);
        QFont font = painter->font();
        font.setPixelSize(13);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(KWColorFromRGB(0x333333));
        const QRect band = QVTableView::headerBand(option.rect);
        const QString text = QVTableView::headerTitle(index.data(Qt::DisplayRole).toString(),
                                                      index.data(QVTableRoles::ShowsItemCountRole).toBool(),
                                                      index.data(QVTableRoles::ItemCountRole).toLongLong());
        // The 17 pixels clear the 12-pixel triangle and leave a gap of 5 before the title.
        painter->drawText(band.adjusted(17, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
    // Not used for row heights: RowPainter is the delegate installed on the table and answers for
    // both kinds of row.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {}; }
};

// The plain row content: its text.
class PlainCellDelegate : public QAbstractItemDelegate
{
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        QFont font = painter->font();
        font.setPixelSize(13);
        painter->setFont(font);
        painter->setPen(KWColorFromRGB(0x333333));
        painter->drawText(option.rect.adjusted(20, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {}; }
};

} // namespace

// Paints each row: the card of an item row and its selection tint, then the content through the
// cell or header delegate.
class QVTableView::RowPainter : public QAbstractItemDelegate
{
public:
    // The plain delegates are members and so get no QObject parent, which would otherwise try to
    // delete them. The painter itself is a child of the view, so m_view outlives its use in
    // painting.
    explicit RowPainter(QVTableView *view)
        : QAbstractItemDelegate(view)
        , m_plainHeader(nullptr)
        , m_plainCell(nullptr)
        , m_view(view)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool header = index.data(QVTableRoles::IsHeaderRole).toBool();
        QStyleOptionViewItem cell = option;
        // A header hook gets the full row rectangle, spacing included, and works out its own band
        // with headerBand. An item's hook gets the smaller cell.
        if (header) {
            QVGroupRowView().drawBackground(painter, option.rect);
            hook(true)->paint(painter, cell, index);
            return;
        }
        const QVTaskRowView row(index.data(QVTableRoles::CornerStyleRole).toLongLong(), QVRowCornerRadius);
        // Card first, then the selection tint over it, then the content; another order would hide
        // the tint or the text.
        row.drawBackground(painter, option.rect);
        if (option.state & QStyle::State_Selected)
            row.drawSelection(painter, option.rect);
        // Narrowed only now, because the card and the tint are drawn from the full row rectangle.
        cell.rect = QVTableView::cellRect(option.rect);
        hook(false)->paint(painter, cell, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The model's hint leaves out rowSpacing; the heights really used are set by
        // updateRowHeights.
        return index.data(Qt::SizeHintRole).toSize();
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const bool header = index.data(QVTableRoles::IsHeaderRole).toBool();
        // Events reach the same hook with the same rectangle as in paint, so a control is hit
        // where it was drawn.
        return hook(header)->editorEvent(event, model, hookOption(option, header), index);
    }
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        const bool header = index.data(QVTableRoles::IsHeaderRole).toBool();
        return hook(header)->helpEvent(event, view, hookOption(option, header), index);
    }

private:
    // What a hook is given: an item row's cell, spacing left out.
    static QStyleOptionViewItem hookOption(const QStyleOptionViewItem &option, bool header)
    {
        QStyleOptionViewItem cell = option;
        if (!header)
            cell.rect = QVTableView::cellRect(option.rect);
        return cell;
    }

    QAbstractItemDelegate *hook(bool header) const
    {
        // A delegate set by the page wins over the plain one. The casts are needed because paint
        // is const while the event handlers need a non-const hook.
        if (header)
            return m_view->m_headerDelegate ? m_view->m_headerDelegate.data() : const_cast<PlainHeaderDelegate *>(&m_plainHeader);
        return m_view->m_cellDelegate ? m_view->m_cellDelegate.data() : const_cast<PlainCellDelegate *>(&m_plainCell);
    }

    PlainHeaderDelegate m_plainHeader;
    PlainCellDelegate m_plainCell;
    QVTableView *m_view;
};

QVTableView::QVTableView(QWidget *parent)
    : KWTableView(parent)
    , m_model(new QVTableFlatModel(this))
    , m_painter(new RowPainter(this))
{
    // The table is the delegate of its own base class: keys, menus and group row questions come
    // back through the tableView... methods below, which translate flat rows into paths for the
    // view delegate.
    setDelegate(this);
    setModel(m_model);
    setItemDelegate(m_painter);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // Without this the style's minimum would stretch rows that the view delegate wants very low,
    // and the total height would no longer match.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no bars of its own, the table relies on a surrounding scroll area when there is one;
    // see scrollRowToVisibleAtIndexPath.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Makes moves without a pressed button arrive in viewportEvent, which repaints the rows the
    // pointer leaves and enters.
    setMouseTracking(true);
    // The page's background shows through; the rows draw their own selection.
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, Qt::transparent);
    colours.setColor(QPalette::HighlightedText, KWColorFromRGB(0x333333));
    setPalette(colours);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // paintEvent draws the drop line itself, from m_dropIndicatorRow.
    setDropIndicatorShown(false);
    // The view delegate answers a row's height by its index path, and rows that come or go give
    // every later row another path (a header becomes the first section's, a row another
    // section's): the rows from the change to the end are measured again, so that a list lays
    // itself out anew whenever a section comes or goes, whatever brought it. Heights kept from
    // the rows' former paths would leave a band above a section and cut the last row short.
    const auto measureFrom = [this](const QModelIndex &, int first, int) { updateRowHeights(first, m_model->rowCount() - 1); };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, measureFrom);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, measureFrom);
    // A reset may change every path, so all rows are measured.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateRowHeights(0, m_model->rowCount() - 1); });
    connect(m_model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int, const QModelIndex &, int row) {
                // `row` is the place before which the moved row went, in the old numbering. Moving
                // 2 to 4 reports 5 and measures 2 to 5; moving 4 to 2 reports 2 and measures 1 to
                // 4. Both ranges cover the rows that shifted.
                updateRowHeights(qMin(first, row - 1), qMax(first, row));
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A header row has no item path, so a double click on it emits nothing.
        if (const std::optional<QVIndexPath> path = itemPathOfRow(index.row()))
            Q_EMIT rowDoubleClicked(*path);
    });
}

QVTableView::~QVTableView()
{
    // The base class is destroyed after this part of the object and must not be left with a
    // delegate pointing to it.
    setDelegate(nullptr);
}

void QVTableView::setHeaderDelegate(QAbstractItemDelegate *delegate)
{
    m_headerDelegate = delegate;
    // A repaint is enough, as heights come from the view delegate and not from the delegate that
    // paints.
    viewport()->update();
}

void QVTableView::setCellDelegate(QAbstractItemDelegate *delegate)
{
    m_cellDelegate = delegate;
    viewport()->update();
}

QAbstractItemDelegate *QVTableView::headerDelegate() const
{
    return m_headerDelegate;
}

QAbstractItemDelegate *QVTableView::cellDelegate() const
{
    return m_cellDelegate;
}

const QVTableSections &QVTableView::sections() const
{
    return m_model->sections();
}

std::optional<QVIndexPath> QVTableView::itemPathOfRow(qint64 flatRow) const
{
    const std::optional<QVIndexPath> path = sections().pathOfRow(flatRow);
    // Headers and rows outside the table both give none, so callers need no check of their own
    // before using the path.
    if (!path || path->isSection())
        return std::nullopt;
    return path;
}

// ---- Selection ----

QList<QVIndexPath> QVTableView::selectedRowIndexPaths() const
{
    QList<QVIndexPath> paths;
    for (int row : selectedRowIndexes()) {
        if (const std::optional<QVIndexPath> path = itemPathOfRow(row))
            paths.append(*path);
    }
    return paths;
}

std::optional<QVIndexPath> QVTableView::selectedRowIndex() const
{
    const QModelIndex current = currentIndex();
    // The current row wins among several selected ones. It is checked for selection first, because
    // a Ctrl+click can deselect the current row while others stay selected.
    if (current.isValid() && selectionModel()->isRowSelected(current.row()))
        return itemPathOfRow(current.row());
    const QList<int> rows = selectedRowIndexes();
    return rows.isEmpty() ? std::nullopt : itemPathOfRow(rows.first());
}

bool QVTableView::isSelectedRowAtIndexPath(const QVIndexPath &path) const
{
    return selectedRowIndexPaths().contains(path);
}

void QVTableView::selectRowAtIndexPath(const std::optional<QVIndexPath> &path)
{
    // No path leaves the selection as it is, rather than clearing it.
    if (path)
        selectRowsWithIndexPaths({*path});
}

void QVTableView::selectRowsWithIndexPaths(const QList<QVIndexPath> &paths)
{
    // Collected first and applied in one step, so selectionChanged does not run for every row.
    // Paths without an item are skipped; if none is left, the selection ends up empty.
    QItemSelection selection;
    QModelIndex current;
    for (const QVIndexPath &path : paths) {
        if (!sections().hasItem(path))
            continue;
        const QModelIndex index = m_model->index(int(indexPathToRowIndex(path)));
        selection.select(index, index);
        current = index;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The last existing path becomes the current row. NoUpdate keeps this from altering the
    // selection just made, and it comes after it, so selectionChanged still sees the former
    // current row.
    if (current.isValid())
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

void QVTableView::deselectRowAtIndexPath(const std::optional<QVIndexPath> &path)
{
    if (!path || !sections().hasItem(*path))
        return;
    selectionModel()->select(m_model->index(int(indexPathToRowIndex(*path))),
                             QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void QVTableView::scrollRowToVisibleAtIndexPath(const QVIndexPath &path)
{
    const QRect row = rectOfRowAtIndexPath(path);
    // Covers paths that name no row and rows of no height.
    if (row.isEmpty())
        return;
    // Looks for the nearest scroll area around the table, since the page may scroll the table as a
    // whole. Areas without a widget are passed over.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (!area || !area->widget())
            continue;
        const QPoint centre = viewport()->mapTo(area->widget(), row.center());
        // ensureVisible keeps a point plus a margin in view. For a row 38 high the margin is 20 on
        // either side of the centre, which takes in the whole row.
        area->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + 1);
        return;
    }
    // Reached when no scroll area surrounds the table; it then scrolls its own content.
    scrollTo(m_model->index(int(indexPathToRowIndex(path))));
}

// ---- Geometry ----

int QVTableView::rowHeightOfIndexPath(const QVIndexPath &path) const
{
    std::optional<double> height;
    // The view delegate's calls take a non-const table, while the model and the painter ask for
    // heights through const methods.
    auto *self = const_cast<QVTableView *>(this);
    if (viewDelegate()) {
        height = path.isSection() ? viewDelegate()->tableViewHeightForHeaderInSection(self, path.section())
                                  : viewDelegate()->tableViewHeightForRowAtIndexPath(self, path);
    }
    // Fractions are rounded and negative heights become 0. Spacing is not included.
    return qMax(0, qRound(height.value_or(defaultRowHeight)));
}

double QVTableView::totalHeightForAllItems()
{
    // Counts are brought in line with the delegate first, or the sum would describe rows it no
    // longer has. This can reset the model when they differ.
    m_model->recount();
    // Sums the rounded heights the rows really get. A header of 30 and two items of 36 make 102,
    // plus 2 for each of the three rows: 108.
    return sections().totalHeight([this](const QVIndexPath &path) { return double(rowHeightOfIndexPath(path)); });
}

std::optional<QVIndexPath> QVTableView::indexPathAt(const QPoint &position) const
{
    const int row = rowAt(position.y());
    // Below the last row rowAt gives -1, hence no path.
    return row < 0 ? std::nullopt : sections().pathOfRow(row);
}

QRect QVTableView::rectOfRowAtIndexPath(const QVIndexPath &path) const
{
    // A header path in an ungrouped list is refused here, because its flat row would be that of
    // the section's first item.
    if (path.section() < 0 || path.section() >= sections().sectionCount() || (!path.isSection() && !sections().hasItem(path))
        || (path.isSection() && !isGrouped()))
        return {};
    const int row = int(indexPathToRowIndex(path));
    // In viewport coordinates, so it shifts when the table scrolls and must not be kept.
    return QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}

QRect QVTableView::cellRect(const QRect &rowRect)
{
    // Takes one pixel of spacing off above and below: a row 38 high gives a cell 36 high.
    return rowRect.adjusted(1, rowSpacing / 2, -2, -rowSpacing / 2);
}

QRect QVTableView::headerBand(const QRect &rowRect)
{
    const QRect cell = cellRect(rowRect);
    // The band sits at the bottom of the cell, and a taller header leaves its extra room above. In
    // a row from 0 to 37 the cell ends at 36 and the band covers 13 to 36; the 1 is there because
    // QRect::bottom is the last pixel inside.
    return QRect(cell.left(), cell.bottom() + 1 - headerBandHeight, cell.width(), headerBandHeight);
}

QRect QVTableView::foldButtonRect(const QRect &rowRect)
{
    const QRect band = headerBand(rowRect);
    return QRect(band.left(), band.top() + 8, 12, 12);
}

QRect QVTableView::foldClickArea(const QRect &rowRect)
{
    const QRect band = headerBand(rowRect);
    // Everything to the right of the triangle's column. Within that column only the triangle's own
    // square folds, not the strips above and below it.
    return QRect(band.left() + 12, band.top(), band.width() - 12, headerBandHeight);
}

QString QVTableView::headerTitle(const QString &title, bool showsCount, qint64 count)
{
    QVGroupHeaderData header;
    header.title = title;
    header.itemCount = count;
    header.forceItemCount = showsCount;
    return QVListCellLayout::groupHeaderText(header);
}

void QVTableView::updateRowHeights(int first, int last)
{
    first = qMax(0, first);
    // The signal handlers pass ranges unchecked. After the last rows are removed, `first` equals
    // the row count, the range is empty and nothing is measured.
    last = qMin(last, m_model->rowCount() - 1);
    if (last < first)
        return;
    // Each resize of a header section moves every later section, so a long run of rows is
    // measured first: the most common height becomes the header's default in one pass, and only
    // the rows of another height are resized one by one.
    QList<int> heights(last - first + 1, -1);
    // Counts how many rows have each height. Entries left at -1 in `heights` are rows without a
    // path, which are not resized.
    QHash<int, int> tally;
    for (int row = first; row <= last; ++row) {
        const std::optional<QVIndexPath> path = sections().pathOfRow(row);
        if (!path)
            continue;
        // The one place where the spacing enters the real row height.
        heights[row - first] = int(rowHeightOfIndexPath(*path) + rowSpacing);
        ++tally[heights[row - first]];
    }
    QHeaderView *header = verticalHeader();
    // Only for a run over the whole table: setting the default resizes every row, and those
    // outside a shorter run would lose their height without getting it back.
    if (first == 0 && last == m_model->rowCount() - 1 && !tally.isEmpty()) {
        int common = tally.cbegin().key();
        for (auto it = tally.cbegin(); it != tally.cend(); ++it) {
            // On a tie the height met first stays; the result is the same, only a different set of
            // rows is then resized singly.
            if (it.value() > tally.value(common))
                common = it.key();
        }
        header->setDefaultSectionSize(common);
    }
    for (int row = first; row <= last; ++row) {
        // After the common height is set, 40 items of 38 and 4 headers of 32 need four single
        // resizes. Rows already right are left alone.
        if (heights[row - first] >= 0 && header->sectionSize(row) != heights[row - first])
            header->resizeSection(row, heights[row - first]);
    }
}

// ---- Updates ----

void QVTableView::reloadData()
{
    // The reset signal measures the heights again. As with every model reset in Qt, the selection
    // is lost.
    m_model->reload();
}

void QVTableView::insertSections(qint64 first, qint64 last)
{
    // The delegate must already know the new sections, since their counts are asked here under the
    // new numbers.
    m_model->insertSections(first, last);
}

void QVTableView::deleteSections(qint64 first, qint64 last)
{
    if (!m_model->deleteSections(first, last))
        QVLogAssert(QStringLiteral("out of range"));
}

void QVTableView::reloadSections(qint64 first, qint64 last)
{
    // Removing and inserting replaces the rows, so counts and heights are taken afresh, and
    // selected rows of these sections lose their selection. A bad range is caught by the removal,
    // before anything is inserted.
    if (!m_model->deleteSections(first, last)) {
        QVLogAssert(QStringLiteral("out of range"));
        return;
    }
    m_model->insertSections(first, last);
}

void QVTableView::insertRowsAtIndexPaths(const QList<QVIndexPath> &paths)
{
    // Paths are applied one by one in the given order, each in the numbering left by those before
    // it, so they should ascend. In a section of 2 rows, 2 then 3 works, while 3 then 2 fails at
    // once. Rows inserted before a failure stay.
    for (const QVIndexPath &path : paths) {
        if (!m_model->insertRow(path)) {
            QVLogAssert(QStringLiteral("insertRowsAtIndexPath: %1 out of range:%2")
                            .arg(pathText(path), QString::number(sections().sectionCount())));
            return;
        }
    }
}

void QVTableView::deleteRowsAtIndexPaths(const QList<QVIndexPath> &paths)
{
    // Goes backwards through ascending paths, so a deletion does not shift the rows still to go:
    // of rows 1 and 3, row 3 goes first and 1 keeps its number. Rows deleted before a failure stay
    // deleted.
    for (auto at = paths.crbegin(); at != paths.crend(); ++at) {
        if (!m_model->deleteRow(*at)) {
            QVLogAssert(QStringLiteral("deleteRowsAtIndexPath: %1 out of range:%2")
                            .arg(pathText(*at), QString::number(sections().sectionCount())));
            return;
        }
    }
}

void QVTableView::reloadRowsAtIndexPaths(const QList<QVIndexPath> &paths)
{
    for (const QVIndexPath &path : paths) {
        if (path.section() < 0 || path.section() >= sections().sectionCount()) {
            QVLogAssert(QStringLiteral("reloadRowsAtIndexPath: %1 out of range:%2")
                            .arg(pathText(path), QString::number(sections().sectionCount())));
            return;
        }
        const qint64 row = indexPathToRowIndex(path);
        // Height first, then the change signal, so the repaint finds the row in its new size. A
        // header path is accepted as well.
        updateRowHeights(int(row), int(row));
        m_model->rowChanged(row);
    }
}

void QVTableView::reloadRowViewAtIndexPath(const QVIndexPath &path)
{
    // Repaints without measuring; for content that may alter the height use
    // reloadRowsAtIndexPaths.
    m_model->rowChanged(indexPathToRowIndex(path));
}

void QVTableView::moveRowAtIndexPath(const QVIndexPath &from, const QVIndexPath &to)
{
    // Both paths must name existing items of the same section, or nothing moves.
    if (!m_model->moveRow(from, to))
        QVLogAssert(QStringLiteral("moveRowAtIndexPath: %1 to %2 out of range").arg(pathText(from), pathText(to)));
}

// ---- Folding ----

void QVTableView::toggleSectionFold(qint64 section)
{
    if (!viewDelegate() || !isGrouped() || section < 0 || section >= sections().sectionCount())
        return;
    const bool folded = !viewDelegate()->tableViewIsSectionFolded(this, section);
    // The delegate owns the folded state and may refuse the change; the rows are then left
    // untouched.
    if (!viewDelegate()->tableViewSetSectionFolded(this, section, folded))
        return;
    // Asked after the state has changed, so the answer is the count for the new state. If a
    // section of 5 reports 0 once folded, its five rows are removed and the header stays.
    const qint64 count = viewDelegate()->tableViewNumberOfRowsInSection(this, section).value_or(0);
    m_model->setSectionCount(section, qMax<qint64>(0, count));
    // Told last, when the table's rows already match, so the delegate may ask for paths or heights
    // here.
    viewDelegate()->tableViewDidFoldSection(this, section, folded);
}

// ---- Keys and clicks ----

void QVTableView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+F is the window's (its search field); the fold key is Ctrl+Shift+F.
    if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::ShiftModifier)) {
        // Ignoring the event lets Qt offer it to the parent widget instead of the table's own key
        // handling.
        event->ignore();
        return;
    }
    // P alone cycles the priority; with Ctrl, Alt or Meta it is the window's (menus, shortcuts).
    if (event->key() == Qt::Key_P && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        event->ignore();
        return;
    }
    KWTableView::keyPressEvent(event);
}

void QVTableView::keyboardSearch(const QString &search)
{
    Q_UNUSED(search);   // typed letters select nothing
}

bool QVTableView::pressHeader(QMouseEvent *event)
{
    // Other buttons take the standard way, which leaves a right press on a header to the base
    // class.
    if (event->button() != Qt::LeftButton)
        return false;
    const QPoint position = event->position().toPoint();
    const std::optional<QVIndexPath> path = indexPathAt(position);
    if (!path || !path->isSection())
        return false;
    event->accept();
    // The base class does not see this press, so the focus has to be taken here.
    setFocus(Qt::MouseFocusReason);
    // The click is reported wherever on the header it falls, and before any folding.
    if (viewDelegate())
        viewDelegate()->tableViewClickSectionAtIndex(this, path->section());
    // Worked out after the delegate's call, which may have changed the rows.
    const QRect row = rectOfRowAtIndexPath(*path);
    if (foldButtonRect(row).contains(position) || foldClickArea(row).contains(position))
        toggleSectionFold(path->section());
    return true;
}

// A press on a header never reaches the standard click: the selection stays as it is.
void QVTableView::mousePressEvent(QMouseEvent *event)
{
    if (!pressHeader(event))
        KWTableView::mousePressEvent(event);
}

void QVTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a quick pair as a double click. Treated as a press, it makes
    // two quick clicks fold and unfold a section.
    if (!pressHeader(event))
        KWTableView::mouseDoubleClickEvent(event);
}

void QVTableView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The base goes first so that its own repainting is done before the delegate reacts.
    KWTableView::selectionChanged(selected, deselected);
    if (!viewDelegate())
        return;
    // Also runs when a row is deselected while others remain, and then reports one that is still
    // selected. An emptied selection is not reported.
    if (const std::optional<QVIndexPath> path = selectedRowIndex())
        viewDelegate()->tableViewDidSelectRowAtIndexPath(this, *path);
}

std::optional<QVIndexPath> QVTableView::lowestItemPath(const QList<int> &rows) const
{
    // Takes the smallest number, as the rows need not be sorted. If that row is a header, the
    // result is none, even with items further down.
    return rows.isEmpty() ? std::nullopt : itemPathOfRow(*std::min_element(rows.begin(), rows.end()));
}

bool QVTableView::tableViewIsGroupRow(KWTableView *, int row)
{
    return sections().isHeaderRow(row);
}

bool QVTableView::tableViewFoldSectionTriggered()
{
    // The delegate may take the key over completely. Otherwise the section of the topmost selected
    // item is folded or opened.
    if (viewDelegate() && viewDelegate()->tableViewFoldSectionTriggered(this))
        return true;
    if (const std::optional<QVIndexPath> path = lowestItemPath(selectedRowIndexes()))
        toggleSectionFold(path->section());
    return true;
}

bool QVTableView::tableViewDeleteKeyPressed()
{
    if (viewDelegate())
        viewDelegate()->tableViewDeleteKeyPressed(this);
    return true;
}

bool QVTableView::tableViewLeftArrowKeyPressed()
{
    if (viewDelegate())
        viewDelegate()->tableViewLeftArrowKeyPressed(this);
    return true;
}

bool QVTableView::tableViewPKeyPressed()
{
    if (viewDelegate())
        viewDelegate()->tableViewPKeyPressed(this);
    return true;
}

bool QVTableView::tableViewEditItemOnRow(KWTableView *, const QList<int> &rows)
{
    // With several rows selected, only the topmost item is edited. Enter and the blank key below
    // follow the same rule.
    if (const std::optional<QVIndexPath> path = lowestItemPath(rows); path && viewDelegate())
        viewDelegate()->tableViewEditItemOnRowAtIndexPath(this, *path);
    return true;
}

void QVTableView::tableViewClickGroupRow(KWTableView *, const QList<int> &rows)
{
    // Header presses are handled before the base sees them (pressHeader).
    Q_UNUSED(rows);
}

bool QVTableView::tableViewEnterKeyPressedOnRow(KWTableView *, const QList<int> &rows)
{
    if (const std::optional<QVIndexPath> path = lowestItemPath(rows); path && viewDelegate())
        viewDelegate()->tableViewEnterKeyPressedOnRowAtIndexPath(this, *path);
    return true;
}

bool QVTableView::tableViewBlankKeyPressedOnRow(KWTableView *, const QList<int> &rows)
{
    if (const std::optional<QVIndexPath> path = lowestItemPath(rows); path && viewDelegate())
        viewDelegate()->tableViewBlankKeyPressedOnRowAtIndexPath(this, *path);
    return true;
}

std::optional<QMenu *> QVTableView::tableViewMenuForRows(KWTableView *, const QList<int> &rows)
{
    QList<QVIndexPath> paths;
    for (int row : rows) {
        if (const std::optional<QVIndexPath> path = itemPathOfRow(row))
            paths.append(*path);
    }
    // Rows that are headers have been dropped, so a menu is asked for only when at least one item
    // remains.
    QMenu *menu = viewDelegate() && !paths.isEmpty() ? viewDelegate()->tableViewMenuForRows(this, paths) : nullptr;
    if (menu) {
        // A menu without an owner becomes a child of the table. Its window flags are passed along
        // because setParent alone would clear them and turn the popup into an embedded widget.
        if (!menu->parent())
            menu->setParent(this, menu->windowFlags());
        // The menu deletes itself when closed, so the delegate has to build a fresh one for each
        // call.
        menu->setAttribute(Qt::WA_DeleteOnClose);
    }
    // No menu comes back as an optional that holds a null pointer, not as an empty optional.
    return menu;
}

// ---- Drag and drop ----

void QVTableView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    // Rows and paths are filled side by side; selected headers are left out of both.
    QList<qint64> rows;
    QList<QVIndexPath> paths;
    for (int row : selectedRowIndexes()) {
        if (const std::optional<QVIndexPath> path = itemPathOfRow(row)) {
            rows.append(row);
            paths.append(*path);
        }
    }
    if (rows.isEmpty() || !viewDelegate())
        return;
    // Set before the drag runs, because the drop handlers are called during it. The rows stay
    // stored afterwards, and dropIndexPath uses them only for a drag whose source is this table.
    m_draggingRows = rows;
    viewDelegate()->tableViewDraggingSessionWillBegin(this, rows);
    QMimeData *data = viewDelegate()->tableViewPasteboardWriterForRowsAtIndexPaths(this, paths);
    // No data means no drag, though the delegate has already heard that one was to begin.
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    QRect bounds;
    const QPixmap picture = dragPicture(rows, &bounds);
    if (!picture.isNull()) {
        int tallest = 0;
        for (qint64 row : std::as_const(rows))
            tallest = std::max(tallest, rowHeight(int(row)));
        drag->setPixmap(picture);
        // The horizontal part is the pointer's distance from the picture's left edge, so the
        // picture keeps its place under the pointer sideways.
        drag->setHotSpot(dragPictureHotSpot(viewport()->mapFromGlobal(QCursor::pos()).x() - bounds.x(), tallest));
    }
    // Blocks until the drop or its cancelling. The result is not used: unlike Qt's standard
    // startDrag, no rows are removed here after a move. They change through the update methods.
    drag->exec(Qt::MoveAction);
}

void QVTableView::setPressedSpotPosition(const QPoint &position)
{
    // Repaints the row of the old spot as well as the new one, so the former does not keep its
    // pressed look.
    updateRowAt(m_pressedSpot);
    m_pressedSpot = position;
    updateRowAt(m_pressedSpot);
}

void QVTableView::updateRowAt(const std::optional<QPoint> &position)
{
    if (!position)
        return;
    const int row = rowAt(position->y());
    if (row >= 0)
        viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

bool QVTableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
        // The old and new rows are repainted even when they are the same, since a cell may
        // highlight a part of itself.
        if (m_pointer != position) {
            updateRowAt(m_pointer);
            m_pointer = position;
            updateRowAt(m_pointer);
        }
        break;
    }
    case QEvent::Leave:
        // Before the reset, as the row is found from the stored position.
        updateRowAt(m_pointer);
        m_pointer.reset();
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_pressedSpot) {
            // Releasing the left button ends the pressed look wherever the pointer is by then.
            updateRowAt(m_pressedSpot);
            m_pressedSpot.reset();
        }
        break;
    default:
        break;
    }
    // The event goes on to the base in every case; the tracking above consumes nothing.
    return KWTableView::viewportEvent(event);
}

QPixmap QVTableView::dragPicture(const QList<qint64> &rows, QRect *bounds) const
{
    QList<std::pair<qint64, QRect>> cells;
    QRect united;
    for (qint64 row : rows) {
        if (row < 0 || row >= m_model->rowCount())
            continue;
        const QRect cell = cellRect(QRect(0, rowViewportPosition(int(row)), viewport()->width(), rowHeight(int(row))));
        if (cell.isEmpty())
            continue;
        cells.append({row, cell});
        // The smallest rectangle around all cells, in viewport coordinates. startDrag needs its
        // left edge for the hot spot.
        united = united.united(cell);
    }
    if (bounds)
        *bounds = united;
    if (cells.isEmpty())
        return {};
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels and then given the ratio, so the picture stays sharp on scaled
    // screens while painting uses ordinary coordinates.
    QPixmap picture(united.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QAbstractItemDelegate *content = cellDelegate();
    for (const auto &[row, cell] : std::as_const(cells)) {
        // Moves the cells so that the top one starts at 0. With rows of 38, rows 1 and 3 land at 0
        // and 76, and the gap for row 2 stays transparent.
        const QRect target = cell.translated(-united.topLeft());
        painter.fillRect(target, KWColorFromRGB(0xFAFAF9));
        // Without a cell delegate set by the page, the picture shows blank boxes.
        if (!content)
            continue;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = target;
        option.state &= ~QStyle::State_Selected;
        option.widget = nullptr;   // no pointer over the picture: nothing hovered or pressed
        // Keeps pens, fonts or clips that the delegate leaves set from reaching the next row.
        painter.save();
        content->paint(&painter, option, m_model->index(int(row), 0));
        painter.restore();
    }
    return picture;
}

QPoint QVTableView::dragPictureHotSpot(int pressX, int tallestRow)
{
    // A drop line is 2 high and drawn 1 above the boundary.
    constexpr int kClearance = 4;
    // A negative height puts the picture below the pointer. With a tallest row of 38 its top lies
    // 23 pixels under it, so a drop line at the nearest row boundary, at most half a row away,
    // stays visible.
    return QPoint(pressX, -(tallestRow / 2 + kClearance));
}

QVTableView::DropProposal QVTableView::proposedDropAt(const QPoint &position) const
{
    const int row = rowAt(position.y());
    // Above the table means before the first row; below the last row means after it.
    if (row < 0)
        return {position.y() < 0 ? 0 : sections().rowCount(), false};
    const int into = position.y() - rowViewportPosition(row);
    const int height = rowHeight(row);
    // The top and bottom quarters mean between rows, the middle means onto the row. With a height
    // of 38 the quarter is 9: 0 to 8 is above, 9 to 28 on the row, 29 to 37 below.
    if (into < height / 4)
        return {row, false};
    if (into >= height - height / 4)
        return {row + 1, false};
    return {row, true};
}

QVIndexPath QVTableView::dropIndexPath(qint64 proposedFlatRow, bool fromThisTable) const
{
    std::optional<qint64> highest;
    if (fromThisTable && !m_draggingRows.isEmpty())
        highest = *std::max_element(m_draggingRows.begin(), m_draggingRows.end());
    // Dragging flat row 1 to the end of one grouped section of 3 items proposes 4; the row leaves
    // its place, 4 becomes 3, and the path is (0, 2), the last place.
    return rowIndexToIndexPath(QVTableSections::dropRow(proposedFlatRow, highest));
}

void QVTableView::setDropIndicatorRow(qint64 row)
{
    if (row == m_dropIndicatorRow)
        return;
    m_dropIndicatorRow = row;
    // The whole viewport is repainted, which erases the old line and draws the new one. A row of
    // -1 stands for no line.
    viewport()->update();
}

void QVTableView::validateDrag(QDragMoveEvent *event)
{
    const DropProposal proposal = proposedDropAt(event->position().toPoint());
    const QVIndexPath path = dropIndexPath(proposal.flatRow, event->source() == this);
    // A target that works out to a header path is refused without asking the delegate, as is a
    // drop on a table without sections.
    const Qt::DropAction action = viewDelegate() && !path.isSection() && sections().sectionCount() > 0
                                      ? viewDelegate()->tableViewValidateDrop(this, event->mimeData(), path, proposal.onRow)
                                      : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        setDropIndicatorRow(-1);
        return;
    }
    event->setDropAction(action);
    event->accept();
    // A drop onto a row shows no line, since the line marks a gap between rows. The flat row as
    // proposed is used, not the corrected one, because the dragged rows are still in place.
    setDropIndicatorRow(proposal.onRow ? -1 : proposal.flatRow);
}

void QVTableView::dragEnterEvent(QDragEnterEvent *event)
{
    validateDrag(event);
    keepDragOfOwnItems(event);
}

void QVTableView::dragMoveEvent(QDragMoveEvent *event)
{
    // The base handler is not called here, so Qt's own checks against the model play no part and
    // the view delegate decides.
    validateDrag(event);
}

void QVTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropIndicatorRow(-1);
    event->accept();
}

void QVTableView::dropEvent(QDropEvent *event)
{
    setDropIndicatorRow(-1);
    // Worked out anew from the drop's own position, by the same steps as in validateDrag, so the
    // delegate gets the kind of path it was asked about.
    const DropProposal proposal = proposedDropAt(event->position().toPoint());
    const QVIndexPath path = dropIndexPath(proposal.flatRow, event->source() == this);
    const bool taken = viewDelegate() && !path.isSection() && sections().sectionCount() > 0
                       && viewDelegate()->tableViewAcceptDrop(this, event->mimeData(), path, proposal.onRow);
    if (taken) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QVTableView::paintEvent(QPaintEvent *event)
{
    // The rows are painted first, so the line lies on top of them.
    KWTableView::paintEvent(event);
    if (m_dropIndicatorRow < 0)
        return;
    // The gap a drop goes to.
    const int y = m_dropIndicatorRow < m_model->rowCount() ? rowViewportPosition(int(m_dropIndicatorRow))
                                                           : rowViewportPosition(m_model->rowCount() - 1) + rowHeight(m_model->rowCount() - 1);
    QPainter painter(viewport());
    painter.setPen(QPen(KWColorFromRGB(0x007AFF), 2));
    // The pen is 2 wide and centred on the boundary; the line stops 4 pixels short of both edges.
    painter.drawLine(QPoint(4, y), QPoint(viewport()->width() - 4, y));
}
