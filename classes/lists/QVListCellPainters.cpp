/*
 * Turns a row's data into pixels and into click answers. A class's layout() passes the data, the
 * rect's width and a measurer to QVListCellLayout; paint() and hitTest() both start from that
 * layout, so a spot is hit where it was drawn as long as both get the same rect, data and row
 * options. Layouts are made in row coordinates from (0, 0), so painting translates by the rect's
 * top left and hit testing subtracts it. No layout is kept between calls.
 */
#include "QVListCellPainters.h"

#include "KWImage.h"
#include "QVAvatarImageView.h"
#include "QVTextMeasurer.h"

#include <QPainter>
#include <QPainterPath>

using Kind = QVCellElementKind;

namespace {

// Hands back a reference, so a measurer passed in must outlive the layout call; null picks the
// shared one that measures with the real fonts.
const QVTextMeasurer &measurerOr(const QVTextMeasurer *measurer)
{
    return measurer ? *measurer : QVFontTextMeasurer::shared();
}

// The rect decides the width: whatever tableWidth the state carries is overwritten in a copy, so a
// state left at 0 still lays out at 400 in a rect 400 wide.
QVRowOptions rowFor(const QRectF &rect, const QVCellState &state)
{
    QVRowOptions row = state.row;
    row.tableWidth = rect.width();
    return row;
}

// A rectangle with only the corners in `corners` (QVCorner bits, y down) rounded.
QPainterPath roundedPath(const QRectF &r, qint64 corners, qreal radius)
{
    // Runs clockwise from the top left. arcTo first draws a line to the arc's start, so the
    // straight edges need no code of their own beside a rounded corner. For a rect 4 by 36 at the
    // origin with corners 5 (TopLeft and BottomLeft) and radius 3: start (3, 0), lines to (4, 0)
    // and (4, 36), arc from (3, 36) to (0, 33), line up to (0, 3), arc back to (3, 0).
    QPainterPath path;
    if (radius <= 0 || corners == 0) {
        path.addRect(r);
        return path;
    }
    // arcTo takes the box of the full circle, hence the diameter. Its angles count
    // counter-clockwise from three o'clock, so a sweep of -90 turns clockwise, the way the path
    // runs.
    const qreal d = 2 * radius;
    path.moveTo(r.left() + ((corners & QVCorner::TopLeft) ? radius : 0), r.top());
    if (corners & QVCorner::TopRight)
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    else
        path.lineTo(r.topRight());
    if (corners & QVCorner::BottomRight)
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    else
        path.lineTo(r.bottomRight());
    if (corners & QVCorner::BottomLeft)
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    else
        path.lineTo(r.bottomLeft());
    if (corners & QVCorner::TopLeft)
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    else
        path.lineTo(r.topLeft());
    path.closeSubpath();
    return path;
}

// An image by name, centred in `frame` at its own size (shrunk to fit when larger).
void drawImage(QPainter &painter, const QRectF &frame, const QString &name)
{
    // Asks for the image at the density of the device painted on, so it stays sharp on a scaled
    // screen.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = KWImage::imageNamed(name, ratio);
    if (pixmap.isNull())
        return;
    QSizeF size = pixmap.deviceIndependentSize();
    // boundedTo caps the target at the image's own size, so a small image is not blown up: 12 by
    // 12 in a 16 by 16 frame stays as it is, while 32 by 16 shrinks to 16 by 8.
    size.scale(size.boundedTo(frame.size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(frame.center());
    // The target is in logical units but the source in the pixmap's own pixels, so the source must
    // be pixmap.rect() and not the size computed above.
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

// The element's alignment replaces the one in its style, and text too long for the frame is cut
// off at the frame's edge. The style is changed in a copy, so the layout stays as it was.
void drawText(QPainter &painter, const QVCellElement &element)
{
    KWTextAttributes style = element.style;
    KWParagraphStyle paragraph = style.paragraphStyle.value_or(KWParagraphStyle());
    paragraph.alignment = element.alignment;
    paragraph.lineBreakMode = KWLineBreakMode::ByClipping;
    style.paragraphStyle = paragraph;
    painter.save();
    painter.setClipRect(element.frame, Qt::IntersectClip);
    style.draw(painter, element.frame, element.text);
    painter.restore();
}

QString imageFor(const QVCellElement &element, const QVCellState &state)
{
    // The hover image gives way while the button is held down, so that the pressed image below can
    // show.
    if (element.kind == Kind::TodayButton && state.hovered == Kind::TodayButton && state.pressed != Kind::TodayButton)
        return QStringLiteral("icon-taskbar-today-hovered");
    // A disabled spot, or one without an alternate image, keeps its normal image while pressed.
    if (state.pressed == element.kind && element.enabled && !element.alternateImage.isEmpty())
        return element.alternateImage;
    return element.image;
}

void paintElement(QPainter &painter, const QVCellElement &element, const QVCellState &state)
{
    // An element the layout squeezed to no width is skipped. The priority strip is let through
    // here and decides by its fill below.
    if (element.frame.width() <= 0 && element.kind != Kind::PriorityStrip)
        return;
    painter.save();
    // Multiplied with the painter's opacity, so a row painted half transparent keeps its dimmed
    // elements in proportion: 0.5 times 0.5 gives 0.25.
    painter.setOpacity(painter.opacity() * element.opacity);
    // The title panel's labels show only inside the panel (nothing when it has collapsed).
    if (element.kind == Kind::ContextLabel || element.kind == Kind::ProjectLabel) {
        if (element.clip.width() <= 0) {
            // The early return has to undo the save above itself, or the painter's state stack
            // would be left one level too deep.
            painter.restore();
            return;
        }
        painter.setClipRect(element.clip, Qt::IntersectClip);
    }
    switch (element.kind) {
    case Kind::PriorityStrip:
        // A missing or fully transparent fill means no strip. The antialiasing hint is for the
        // rounded corners and is undone by the closing restore.
        if (element.fill.isValid() && element.fill.alpha() > 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(roundedPath(element.frame, element.corners, element.radius), element.fill);
        }
        break;
    case Kind::SentBadge:
        painter.fillRect(element.frame, element.fill);
        drawText(painter, element);
        break;
    case Kind::TaskCountBadge:
        drawImage(painter, element.frame, element.image);
        drawText(painter, element);
        break;
    case Kind::Avatar:
        // Draws the initial from the element's text. A task with a picture does not get here,
        // since QVTaskCellPainter::paint takes the avatar out of the layout first.
        QVAvatarImageView::paintAvatar(
            painter, element.frame,
            QVAvatarImageView::renderImageFromTitle(element.frame.size().toSize(), element.text,
                                                    QVAvatarImageView::initialAttributes()),
            true);
        break;
    // These have a place in the layout but no look of their own: the panel bounds its labels
    // through their clip, and the click area serves hit testing.
    case Kind::TitlePanel:
    case Kind::FoldClickArea:
    case Kind::None:
        break;
    default:
        // The image goes down first and the text over it. An element without a normal image draws
        // no alternate image either.
        if (!element.image.isEmpty())
            drawImage(painter, element.frame, imageFor(element, state));
        if (!element.text.isEmpty())
            drawText(painter, element);
        break;
    }
    painter.restore();
}

// Draws a laid-out row inside `rect`, clipped to it.
void paintInRect(QPainter *painter, const QRectF &rect, const QVCellLayout &layout, const QVCellState &state)
{
    painter->save();
    // Set before paintLayout translates, because rect is in the caller's coordinates. Intersecting
    // keeps a clip the caller has already set, such as the view's dirty region.
    painter->setClipRect(rect, Qt::IntersectClip);
    QVListCellPainter::paintLayout(*painter, rect.topLeft(), layout, state);
    painter->restore();
}

} // namespace

void QVListCellPainter::paintLayout(QPainter &painter, const QPointF &origin, const QVCellLayout &layout,
                                    const QVCellState &state)
{
    painter.save();
    painter.translate(origin);
    // List order is painting order: a later element covers an earlier one where they overlap.
    for (const QVCellElement &element : layout.elements)
        paintElement(painter, element, state);
    painter.restore();
}

// ---- Task rows ----

QVCellLayout QVTaskCellPainter::layout(const QRectF &rect, const QVTaskRowData &task, const QVCellState &state,
                                       const QVTextMeasurer *measurer)
{
    return QVListCellLayout::taskRow(task, rowFor(rect, state), measurerOr(measurer));
}

void QVTaskCellPainter::paint(QPainter *painter, const QRectF &rect, const QVTaskRowData &task,
                              const QVCellState &state)
{
    QVCellLayout laid = layout(rect, task, state);
    // The avatar's picture, when there is one, replaces the drawn initial.
    QRectF avatar;
    for (int i = 0; i < laid.elements.size(); ++i) {
        if (laid.elements[i].kind == Kind::Avatar && !task.avatarImage.isNull()) {
            avatar = laid.elements[i].frame;
            // Taken out so that the initial is not drawn under the picture. The loop must end
            // here, as the removal shifts the indexes after it.
            laid.elements.removeAt(i);
            break;
        }
    }
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    QVListCellPainter::paintLayout(*painter, rect.topLeft(), laid, state);
    // paintLayout has undone its translation by now, so the frame is moved from row to painter
    // coordinates by hand. The rect stays null without a picture or an avatar element.
    if (!avatar.isNull())
        QVAvatarImageView::paintAvatar(*painter, avatar.translated(rect.topLeft()), task.avatarImage, false);
    painter->restore();
}

QVCellElementKind QVTaskCellPainter::hitTest(const QRectF &rect, const QVTaskRowData &task, const QVCellState &state,
                                             const QPointF &point)
{
    // With the rect's top left at (10, 72), a click at (18, 90) becomes (8, 18) in the row. The
    // state must carry the same row options as for painting, as they shape the layout.
    return layout(rect, task, state).hitTest(point - rect.topLeft());
}

// ---- Project and goal rows ----

QVCellLayout QVProjectCellPainter::layout(const QRectF &rect, const QVProjectRowData &project,
                                          const QVCellState &state, const QVTextMeasurer *measurer)
{
    return QVListCellLayout::projectRow(project, rowFor(rect, state), measurerOr(measurer));
}

void QVProjectCellPainter::paint(QPainter *painter, const QRectF &rect, const QVProjectRowData &project,
                                 const QVCellState &state)
{
    paintInRect(painter, rect, layout(rect, project, state), state);
}

QVCellElementKind QVProjectCellPainter::hitTest(const QRectF &rect, const QVProjectRowData &project,
                                                const QVCellState &state, const QPointF &point)
{
    return layout(rect, project, state).hitTest(point - rect.topLeft());
}

QVCellLayout QVGoalCellPainter::layout(const QRectF &rect, const QVGoalRowData &goal, const QVCellState &state,
                                       const QVTextMeasurer *measurer)
{
    return QVListCellLayout::goalRow(goal, rowFor(rect, state), measurerOr(measurer));
}

void QVGoalCellPainter::paint(QPainter *painter, const QRectF &rect, const QVGoalRowData &goal,
                              const QVCellState &state)
{
    paintInRect(painter, rect, layout(rect, goal, state), state);
}

QVCellElementKind QVGoalCellPainter::hitTest(const QRectF &rect, const QVGoalRowData &goal, const QVCellState &state,
                                             const QPointF &point)
{
    return layout(rect, goal, state).hitTest(point - rect.topLeft());
}

// ---- Section headers and context rows ----

QVCellLayout QVGroupCellPainter::layout(const QRectF &rect, const QVGroupHeaderData &header,
                                        const QVTextMeasurer *measurer)
{
    // A header depends on its data and width alone, so hitTest needs no state; the state given to
    // paint only chooses between images.
    return QVListCellLayout::groupHeader(header, rect.width(), measurerOr(measurer));
}

void QVGroupCellPainter::paint(QPainter *painter, const QRectF &rect, const QVGroupHeaderData &header,
                               const QVCellState &state)
{
    paintInRect(painter, rect, layout(rect, header), state);
}

QVCellElementKind QVGroupCellPainter::hitTest(const QRectF &rect, const QVGroupHeaderData &header,
                                              const QPointF &point)
{
    return layout(rect, header).hitTest(point - rect.topLeft());
}

QVCellLayout QVContextCellPainter::layout(const QRectF &rect, const QVContextRowData &context,
                                          const QVTextMeasurer *measurer)
{
    return QVListCellLayout::contextRow(context, rect.width(), measurerOr(measurer));
}

void QVContextCellPainter::paint(QPainter *painter, const QRectF &rect, const QVContextRowData &context,
                                 const QVCellState &state)
{
    paintInRect(painter, rect, layout(rect, context), state);
}
