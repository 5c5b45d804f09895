/*
 * Turns a left-button drag on a small icon into an application drag. The press records where it
 * began, and a move far enough from there builds the data and picture and runs the drag. The
 * delegate supplies both: the picture before the drag starts, the property list only when the data
 * callback is called.
 */
#include "QVDragButton.h"

#include "KWImage.h"
#include "KWPasteboard.h"
#include "KWView.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

QVDragButton::QVDragButton(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    if (frame.isValid())
        setGeometry(frame);
    auto *icon = new QLabel(this);
    icon->setPixmap(KWImage::imageNamed(QStringLiteral("icon-viewpage-move"), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    icon->setGeometry(rect());
    // Lets presses on the icon reach the handle underneath.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAcceptDrops(false);
}

void QVDragButton::setButtonCursor(const std::optional<QCursor> &cursor)
{
    m_cursor = cursor;
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}

KWDragMimeData *QVDragButton::createDragData()
{
    // The callback may outlive the button, so it holds a guarded pointer and gives no data once
    // the button is gone.
    QPointer<QVDragButton> self(this);
    return new KWDragMimeData([self](const QString &type) -> std::optional<QByteArray> {
        // Only the plain text carries data: the entity's property list.
        if (!self || type != KWPasteboardTypes::TypeText)
            return std::nullopt;
        QVDragButtonDelegate *d = self->viewDelegate();
        const std::optional<QVariantMap> list = d ? d->dragDataForDragButton(self) : std::nullopt;
        if (!list)
            return std::nullopt;
        // A temporary object lets the pasteboard's own writer encode the list; only the resulting
        // bytes are passed on.
        QMimeData written;
        if (!KWPasteboard::writePropertyList(written, *list, {KWPasteboardTypes::TypeText}))
            return std::nullopt;
        return written.data(KWPasteboardTypes::TypeText);
    });
}

QPixmap QVDragButton::dragImage()
{
    QVDragButtonDelegate *d = viewDelegate();
    return d ? d->dragViewForDragButton(this).value_or(QPixmap()) : QPixmap();
}

void QVDragButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->position().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QVDragButton::mouseMoveEvent(QMouseEvent *event)
{
    // With a start distance of 10, a move of 6 across and 3 down is still a click, while 6 and 4
    // starts the drag.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(createDragData());
    const QPixmap image = dragImage();
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(0, 0));
    }
    // exec returns only when the drag is over, so the signal carries the final action,
    // Qt::IgnoreAction if nothing took the drop.
    Q_EMIT dragEnded(drag->exec(Qt::MoveAction));
}
