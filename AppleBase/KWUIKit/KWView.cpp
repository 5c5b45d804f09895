/*
 * Paints a plain view with a gradient or background and an optional border, and makes it a source
 * and target of drags inside the application. Geometry is written in design coordinates, y up
 * unless the view is flipped, and converted when painting. A drag starts from a remembered press
 * and carries data that the delegate supplies only on request. A drop is checked first and then
 * carried out by the receiving view's delegate.
 */
#include "KWView.h"

#include "KWColor.h"
#include "KWFlip.h"
#include "KWPasteboardTypes.h"
#include "KWViewUtilities.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

KWDragMimeData::KWDragMimeData(Provider provider)
    : m_provider(std::move(provider))
{
}

// Both types are announced at once, before it is known whether the provider has data for them.
QStringList KWDragMimeData::formats() const
{
    return {KWPasteboardTypes::TypeText, KWPasteboardTypes::TypePrivate};
}

bool KWDragMimeData::hasFormat(const QString &type) const
{
    return formats().contains(type);
}

// Runs when a receiver asks for the data. An unlisted type, a missing provider or a provider
// without an answer gives an invalid QVariant.
QVariant KWDragMimeData::retrieveData(const QString &type, QMetaType preferredType) const
{
    Q_UNUSED(preferredType);
    if (!hasFormat(type) || !m_provider)
        return {};
    const std::optional<QByteArray> data = m_provider(type);
    return data ? QVariant(*data) : QVariant();
}

KWView::KWView(QWidget *parent)
    : QWidget(parent)
{
    // Moves without a button reach the view (and its subclasses), as enter and leave do.
    setMouseTracking(true);
}

// Unlike the other constructor, this one also lets the view receive drops.
KWView::KWView(const QRect &frame, bool flipped, QWidget *parent)
    : QWidget(parent)
    , m_flipped(flipped)
{
    setMouseTracking(true);
    setGeometry(frame);
    setAcceptDrops(true);
}

// Qt gives no source object for a drag from another application, so only drags from within this
// one pass.
bool KWView::acceptsDrop(const QMimeData *data, const QObject *source)
{
    return data && source && data->hasFormat(KWPasteboardTypes::TypePrivate);
}

void KWView::clearSubviews()
{
    KWViewUtilities::clearSubviews(this);
}

void KWView::setStartColor(const QColor &color)
{
    m_startColor = color;
    m_gradient = true;
    update();
}

void KWView::setEndColor(const QColor &color)
{
    m_endColor = color;
    m_gradient = true;
    update();
}

void KWView::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    m_showBorder = true;
    update();
}

// Uses the current height, so the result holds only until the view is resized.
QRectF KWView::toWidget(const QRectF &designRect) const
{
    return m_flipped ? designRect : KWFlip::rect(designRect, height());
}

void KWView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    if (isGradient()) {
        // Without a second, different colour there is nothing to blend, and only the exposed area
        // is filled.
        if (!m_endColor.isValid() || m_endColor == m_startColor) {
            painter.fillRect(event->rect(), m_startColor);
        } else {
            // In an unflipped view the angle is measured with y up; a flipped view measures it
            // in its own (downward) coordinates, as Qt does.
            QPointF start, end;
            KWFlip::gradientLine(bounds, m_flipped ? KWFlip::angle(m_angle) : m_angle, &start, &end);
            QLinearGradient gradient(start, end);
            gradient.setColorAt(0, m_startColor);
            gradient.setColorAt(1, m_endColor);
            painter.fillRect(bounds, gradient);
        }
    } else if (m_backgroundColor.isValid()) {
        if (!m_roundCorner) {
            painter.fillRect(bounds, m_backgroundColor);
        } else if (m_editable) {
            QPainterPath path;
            path.addRoundedRect(bounds, 5, 5);
            painter.fillPath(path, m_backgroundColor);
        } else {
            // The view's colour over all but the band, then the grey band along the maximum-y
            // edge; the two overlap by 15 points so the band's upper corners are filled.
            QPainterPath body;
            // With height 100 and a band of 30, the body covers y 0 to 85 and the band 70 to 100.
            // The band is painted last and covers the shared part.
            body.addRoundedRect(toWidget(QRectF(0, 0, w, h - m_disableHeight + 15)), 5, 5);
            painter.fillPath(body, m_backgroundColor);
            QPainterPath band;
            band.addRoundedRect(toWidget(QRectF(0, h - m_disableHeight, w, m_disableHeight)), 5, 5);
            painter.fillPath(band, KWColorFromRGB(0xF7F7F7));
        }
    }
    if (m_showBorder) {
        // Without antialiasing the one-pixel border stays sharp instead of spreading over two
        // pixel rows or columns.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Open at y = h: the line runs up the left side, along y = 0 and back up the right side.
        const auto point = [this, h](qreal x, qreal y) { return m_flipped ? QPointF(x, y) : QPointF(x, h - y); };
        QPainterPath path(point(0, h));
        path.lineTo(point(0, 0));
        // A line at x = w would lie outside the widget; for width 200 the last visible column is
        // 199.
        path.lineTo(point(w - 1, 0));
        path.lineTo(point(w - 1, h));
        painter.setPen(QPen(m_borderColor, 1));
        // In an unflipped view y = 0 maps to the widget's height, one row too low. Moving the path
        // up by one brings it onto the last row: 100 becomes 99.
        painter.drawPath(path.translated(0, m_flipped ? 0 : -1));
    }
}

QPixmap KWView::imageWithSubviews()
{
    return KWViewUtilities::flattenWithSubviews(this);
}

KWDragMimeData *KWView::createDragData()
{
    // The data may be asked for after the view is gone. The guarded pointer is then null and the
    // answer is empty, as it is without a delegate.
    QPointer<KWView> self(this);
    return new KWDragMimeData([self](const QString &type) -> std::optional<QByteArray> {
        if (!self)
            return std::nullopt;
        if (KWViewDelegate *d = self->kwViewDelegate())
            return d->kwViewProvideDataForPasteboard(self, type);
        return std::nullopt;
    });
}

void KWView::mousePressEvent(QMouseEvent *event)
{
    // The press is kept here rather than passed to QWidget, which would ignore it and let it go to
    // the parent; the moves that follow would then go there too.
    if (m_draggingView && event->button() == Qt::LeftButton) {
        m_pressPosition = event->position().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void KWView::mouseMoveEvent(QMouseEvent *event)
{
    // Small movements do not start a drag. With a start distance of 10, a press at (20, 20) and a
    // move to (24, 25) give 9 and are passed on; (25, 25) gives 10 and starts it.
    if (!m_draggingView || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    auto *drag = new QDrag(this);
    // The drag object takes ownership of the data.
    drag->setMimeData(createDragData());
    drag->setPixmap(imageWithSubviews());
    // The pressed point becomes the hot spot, so the picture of the view stays under the cursor
    // where it was grabbed.
    drag->setHotSpot(m_pressPosition);
    // Moves inside the application only; a refused drop returns nothing (the picture goes back).
    const Qt::DropAction action = drag->exec(Qt::MoveAction);
    Q_EMIT dragEnded(action);
}

// Entering applies the same test as moving, since Qt sends no move events to a widget that refused
// the enter.
void KWView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void KWView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KWView::dropEvent(QDropEvent *event)
{
    KWViewDelegate *d = kwViewDelegate();
    // The delegate comes last in the condition because its call performs the drop; it must not run
    // for data that was not accepted. Its false answer refuses the drop.
    if (acceptsDrop(event->mimeData(), event->source()) && d && d->kwViewPerformDrop(this, event->mimeData())) {
        // Set explicitly so that the source's exec() returns a move.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}
