/*
 * Lays out and paints the sidebar's cells, and offers the row looks as static functions beside
 * them. paint sorts a row's type with cellKind and draws a box, a group title, a header title or
 * nothing. A box goes through paintBox, which reads the item's roles and draws icon, counts and
 * title in that order; countLayout decides where the counts stand and so how much room the title
 * keeps. paint draws no selection, hover or fold button: those are drawn by drawRowBackground and
 * drawFoldButton, which need the row's rectangle from their caller. The functions share no state
 * between calls.
 */
#include "QVLeftMenuCellViews.h"

#include "KWColor.h"
#include "KWImage.h"
#include "QVLeftMenuItem.h"
#include "QVLeftMenuRoles.h"
#include "QVMacAttributesHelper.h"

#include <QPainter>
#include <QtMath>

namespace {

// The cells' layout, in pixels from the cell's top left corner.
constexpr qreal boxIconX = 12;
constexpr qreal boxIconY = 4;
constexpr qreal boxTitleX = 34;
constexpr qreal boxTitleRightMargin = 6;
constexpr qreal groupTitleX = 20;
constexpr qreal headerTitleX = 10;
constexpr qreal titleRightMargin = 4;
// A count label is its text plus 8 wide; its text ends 2 before its right edge.
constexpr qreal countLabelPadding = 8;
constexpr qreal countTextInset = 2;
constexpr int rowHeight = 26;
constexpr int separatorRowHeight = 6;

constexpr quint64 selectionFillColor = 0x8BA8C2;
constexpr quint64 selectionTopLineColor = 0x748DA2;
constexpr float selectionBottomLineAlpha = 0.4f;
constexpr float hoverAlpha = 0.03f;

QSizeF separatorImageSize(bool selected)
{
    const QPixmap image = KWImage::imageNamed(selected ? QStringLiteral("divider-leftnum-sel")
                                                       : QStringLiteral("divider-leftnum-ori"));
    // A missing image still reserves 1 by 12, so the two counts keep a gap even when no divider
    // can be drawn.
    return image.isNull() ? QSizeF(1, 12) : image.deviceIndependentSize();
}

qreal devicePixelRatioOf(const QPainter *painter)
{
    // A painter that is not active has no device; a ratio of 1 is used then.
    return painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
}

// A count label's text, right-aligned in its frame.
KWTextAttributes countAttributes(bool selected, bool overdue)
{
    // Selected is tested first, so an overdue count in a selected row takes the selected look.
    KWTextAttributes attributes = selected ? QVMacAttributesHelper::leftMenuTaskCountSelAttribute()
                                  : overdue ? QVMacAttributesHelper::leftMenuTaskCountDueAttribute()
                                            : QVMacAttributesHelper::leftMenuTaskCountAttribute();
    // Starting from the style already set keeps its other settings; only alignment and line
    // breaking are replaced.
    KWParagraphStyle paragraph = attributes.paragraphStyle.value_or(KWParagraphStyle());
    paragraph.alignment = Qt::AlignRight;
    paragraph.lineBreakMode = KWLineBreakMode::ByClipping;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

QSizeF countTextSize(const QString &text)
{
    // Each label is measured in the plain count look, even if it is drawn selected or overdue, so
    // those looks must not be wider or their text is clipped. Rounding up keeps a frame from being
    // a fraction too narrow.
    const QSizeF size = QVMacAttributesHelper::leftMenuTaskCountAttribute().size(text);
    return {qreal(qCeil(size.width())), qreal(qCeil(size.height()))};
}

} // namespace

QVLeftMenuCellKind QVLeftMenuCellViews::cellKind(int menuItemType)
{
    switch (menuItemType) {
    case QVLeftMenuItemProjects:
    case QVLeftMenuItemContexts:
    case QVLeftMenuItemGoals:
    case QVLeftMenuItemFilters:
        return QVLeftMenuCellKind::Expandable;
    case QVLeftMenuItemCollectHeader:
    case QVLeftMenuItemFocusHeader:
        return QVLeftMenuCellKind::Header;
    case QVLeftMenuItemSeparator:
        return QVLeftMenuCellKind::Separator;
    // Types not listed above, unknown ones included, are treated as boxes, so a new group, header
    // or separator type needs its own case here.
    default:
        return QVLeftMenuCellKind::Box;
    }
}

QString QVLeftMenuCellViews::countText(int count)
{
    // 99 is still written out and 100 becomes "99+", which bounds the width a large count can take
    // from the title.
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

// Works from the right edge leftwards, because each position depends on the width of what stands
// to its right. Frames are relative to the cell's own top left corner, so the painter has to
// translate them. Take a width of 200, no paddingTop, 3 overdue of 12, texts 7 and 14 wide and 14
// high, and a 1 by 12 divider: "12" spans 176 to 198, the divider 174 to 175 at y 5, and "3" spans
// 157 to 172.
QVLeftMenuCountLayout QVLeftMenuCellViews::countLayout(int overdue, int all, qreal cellWidth, bool paddingTop,
                                                       const std::function<QSizeF(const QString &)> &textSize,
                                                       const QSizeF &separatorSize)
{
    QVLeftMenuCountLayout layout;
    if (overdue == 0 && all == 0)
        return layout;
    const qreal y = paddingTop ? 5 : 4;
    // Builds a label from its right edge, growing to the left with its text.
    const auto label = [&](int count, qreal right, bool isOverdue) {
        const QString text = countText(count);
        const QSizeF size = textSize(text);
        const qreal width = size.width() + countLabelPadding;
        return QVLeftMenuCountLabel{text, QRectF(right - width, y, width, size.height()), isOverdue};
    };
    if (overdue != 0 && all != 0) {
        const QVLeftMenuCountLabel right = label(all, cellWidth - 2, false);
        // The divider stands centred on the labels' line of text.
        const qreal separatorY = y + qFloor((right.frame.height() - separatorSize.height()) / 2);
        const QRectF separator(right.frame.left() - 1 - separatorSize.width(), separatorY, separatorSize.width(),
                               separatorSize.height());
        const QVLeftMenuCountLabel left = label(overdue, separator.left() - 2, true);
        // The order matters: paintBox takes the first label as the leftmost one when it ends the
        // title.
        layout.labels = {left, right};
        layout.separatorFrame = separator;
    } else {
        layout.labels = {label(overdue != 0 ? overdue : all, cellWidth - 2, false)};
    }
    return layout;
}

QRectF QVLeftMenuCellViews::selectionFillRect(const QRectF &row, bool paddingTop)
{
    // Leaves one pixel free above and below for the two lines. A plain row from y 100 to 126 is
    // filled from 101 to 125, with its lines on pixels 100 and 125. With paddingTop the top line
    // and the fill's top edge move down by one, and the row's first pixel stays bare.
    return paddingTop ? row.adjusted(0, 2, 0, -1) : row.adjusted(0, 1, 0, -1);
}

qreal QVLeftMenuCellViews::selectionTopLineY(const QRectF &row, bool paddingTop)
{
    return row.top() + (paddingTop ? 1.5 : 0.5);
}

qreal QVLeftMenuCellViews::selectionBottomLineY(const QRectF &row)
{
    return row.bottom() - 0.5;
}

QRectF QVLeftMenuCellViews::hoverRect(const QRectF &row, bool paddingTop)
{
    return paddingTop ? row.adjusted(0, 1, 0, 0) : row;
}

bool QVLeftMenuCellViews::showsHover(int menuItemType, bool hovered, bool selected)
{
    // Filters needs its own test because cellKind counts it as Expandable, which would pass the
    // check below.
    if (!hovered || selected || menuItemType == QVLeftMenuItemFilters)
        return false;
    const QVLeftMenuCellKind kind = cellKind(menuItemType);
    return kind == QVLeftMenuCellKind::Box || kind == QVLeftMenuCellKind::Expandable;
}

QRectF QVLeftMenuCellViews::foldButtonRect(const QRectF &row)
{
    // Ten pixels high and 8 down, the button sits in the middle of a row 26 high: 8 + 10 + 8.
    return {row.left() + 4, row.top() + 8, 10, 10};
}

QString QVLeftMenuCellViews::foldButtonImageName(bool expanded, bool selected)
{
    QString name = expanded ? QStringLiteral("icon-unfolded") : QStringLiteral("icon-folded");
    if (selected)
        name += QStringLiteral("-sel");
    return name;
}

void QVLeftMenuCellViews::drawRowBackground(QPainter *painter, const QRectF &row, int menuItemType, bool paddingTop,
                                            bool selected, bool hovered)
{
    // An expandable row has no paddingTop look.
    const bool padded = paddingTop && !isExpandableRow(menuItemType);
    // Selection comes before hover, so the two fills are never laid over each other.
    if (selected) {
        painter->fillRect(selectionFillRect(row, padded), KWColorFromRGB(selectionFillColor));
        // One-pixel lines centred on their y, filled so that they stay on whole pixels.
        painter->fillRect(QRectF(row.left(), selectionTopLineY(row, padded) - 0.5, row.width(), 1),
                          KWColorFromRGB(selectionTopLineColor));
        painter->fillRect(QRectF(row.left(), selectionBottomLineY(row) - 0.5, row.width(), 1),
                          KWColorFFFFFFWithAlpha(selectionBottomLineAlpha));
    } else if (showsHover(menuItemType, hovered, selected)) {
        painter->fillRect(hoverRect(row, padded), KWColor000000WithAlpha(hoverAlpha));
    }
}

void QVLeftMenuCellViews::drawFoldButton(QPainter *painter, const QRectF &row, bool expanded, bool selected)
{
    // Asking for the image at the painter's pixel ratio and drawing all of it into the fixed
    // rectangle keeps the button's size the same on every screen.
    const QPixmap image = KWImage::imageNamed(foldButtonImageName(expanded, selected), devicePixelRatioOf(painter));
    if (!image.isNull())
        painter->drawPixmap(foldButtonRect(row), image, image.rect());
}

void QVLeftMenuCellViews::paintCounts(QPainter *painter, const QRectF &cell, int overdue, int all, bool paddingTop,
                                      bool selected)
{
    // With both counts zero the layout is empty, and nothing below draws.
    const QVLeftMenuCountLayout layout =
        countLayout(overdue, all, cell.width(), paddingTop, countTextSize, separatorImageSize(selected));
    for (const QVLeftMenuCountLabel &label : layout.labels) {
        // Moves the frame from cell to view coordinates, then pulls in its right edge, so the
        // right-aligned text ends 2 before the label's edge and starts 6 after its left edge.
        const QRectF frame = label.frame.translated(cell.topLeft()).adjusted(0, 0, -countTextInset, 0);
        countAttributes(selected, label.overdue).draw(*painter, frame, label.text);
    }
    if (layout.separatorFrame) {
        const QPixmap image = KWImage::imageNamed(selected ? QStringLiteral("divider-leftnum-sel")
                                                           : QStringLiteral("divider-leftnum-ori"),
                                                  devicePixelRatioOf(painter));
        if (!image.isNull())
            painter->drawPixmap(layout.separatorFrame->translated(cell.topLeft()), image, image.rect());
    }
}

void QVLeftMenuCellViews::paintBox(QPainter *painter, const QRectF &cell, const QModelIndex &index, bool selected)
{
    const bool paddingTop = index.data(QVLeftMenuPaddingTopRole).toBool();
    // The icon and title add this shift themselves; countLayout already includes it in its y, so
    // adding it to the counts would move them twice.
    const qreal shift = paddingTop ? 1 : 0;

    const QString imageName = index.data(selected ? QVLeftMenuHighlightedImageNameRole : QVLeftMenuImageNameRole).toString();
    const QPixmap icon = KWImage::imageNamed(imageName, devicePixelRatioOf(painter));
    if (!icon.isNull())
        painter->drawPixmap(QRectF(QPointF(cell.left() + boxIconX, cell.top() + boxIconY + shift), icon.deviceIndependentSize()),
                            icon, icon.rect());

    const int overdue = index.data(QVLeftMenuOverdueCountRole).toInt();
    const int all = index.data(QVLeftMenuAllCountRole).toInt();
    paintCounts(painter, cell, overdue, all, paddingTop, selected);

    // The title shares the counts' line and ends where they begin.
    const QVLeftMenuCountLayout counts =
        countLayout(overdue, all, cell.width(), paddingTop, countTextSize, separatorImageSize(selected));
    // The title may run 4 into the first label's left padding, which leaves 2 before the digits.
    // In the example at countLayout it ends at 161 and the "3" starts at 163. The layout must be
    // computed with the same arguments as in paintCounts, or title and counts could overlap.
    const qreal right = counts.labels.isEmpty() ? cell.right() - boxTitleRightMargin
                                                : cell.left() + counts.labels.first().frame.left() + countLabelPadding / 2;
    // The height of a digit stands for the line height, so the title's frame matches the counts'
    // even when the row shows no count.
    const qreal textHeight = countTextSize(QStringLiteral("0")).height();
    const QRectF titleFrame(cell.left() + boxTitleX, cell.top() + 4 + shift, right - cell.left() - boxTitleX, textHeight);
    const KWTextAttributes title = selected ? QVMacAttributesHelper::leftMenuBoxTitleSelAttribute()
                                            : QVMacAttributesHelper::leftMenuBoxTitleAttribute();
    // In a narrow sidebar the counts can leave the title no width at all; it is then left out.
    if (titleFrame.width() > 0)
        title.draw(*painter, titleFrame, index.data(Qt::DisplayRole).toString());
}

void QVLeftMenuCellViews::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int type = index.data(QVLeftMenuTypeRole).toInt();
    const bool selected = option.state & QStyle::State_Selected;
    const QRectF cell = option.rect;
    const QString title = index.data(Qt::DisplayRole).toString();
    // Paired with restore at the end, so that painter settings changed for one cell do not carry
    // over to the next. A case must therefore leave by break, not by return.
    painter->save();
    switch (cellKind(type)) {
    case QVLeftMenuCellKind::Box:
        paintBox(painter, cell, index, selected);
        break;
    case QVLeftMenuCellKind::Expandable: {
        const KWTextAttributes attributes = selected ? QVMacAttributesHelper::leftMenuExpandBoxSelTitleAttribute()
                                                     : QVMacAttributesHelper::leftMenuExpandBoxTitleAttribute();
        // The title starts at 20 to clear the fold button, which ends 14 from the row's left edge.
        attributes.draw(*painter, cell.adjusted(groupTitleX, 0, -titleRightMargin, 0), title);
        break;
    }
    case QVLeftMenuCellKind::Header:
        QVMacAttributesHelper::leftMenuGroupTitleAttribute().draw(
            *painter, cell.adjusted(headerTitleX, 0, -titleRightMargin, 0), title);
        break;
    case QVLeftMenuCellKind::Separator:
        // The separator row is empty space.
        break;
    }
    painter->restore();
}

QSize QVLeftMenuCellViews::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A size given by the model wins outright, without the extra padding pixel below.
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return given.toSize();
    const int type = index.data(QVLeftMenuTypeRole).toInt();
    int height = cellKind(type) == QVLeftMenuCellKind::Separator ? separatorRowHeight : rowHeight;
    // The additional pixel makes room for the content that paintBox draws one lower: a box row
    // becomes 27 high.
    if (index.data(QVLeftMenuPaddingTopRole).toBool())
        ++height;
    return {option.rect.width(), height};
}
