/*
 * Computes where the quick-add window stands within a screen's available area. place uses
 * firstOrigin for the first showing and later corrects the frame the window has, while
 * liftAboveBottomEdge is for a window that has already grown. The arithmetic uses the outer frame,
 * because QWidget::move positions the frame and not the client area.
 */
#include "QVSmartAddPlacement.h"

#include "KWViewController.h"
#include "QVDropWindowManager.h"

#include <QCursor>
#include <QWidget>

namespace QVSmartAddPlacement {

namespace {
QRect frameOf(const QWidget *window)
{
    // The frame the window manager adds is known once the window has been shown; before, the
    // window alone is all there is to go by.
    const QRect frame = window->frameGeometry();
    return frame.isValid() ? frame : QRect(window->pos(), window->size());
}
} // namespace

QPoint firstOrigin(const QSize &frame, int growth, const QRect &available)
{
    if (!available.isValid())
        return QPoint();
    const int room = available.height() - frame.height() - growth;
    // In an area of 1920 by 1000 at the origin, a frame of 760 by 54 with growth 146 leaves room
    // 800, so it stands at (580, 200). Negative room counts as zero.
    const QPoint origin(available.x() + (available.width() - frame.width()) / 2,
                        available.y() + qMax(0, room / 4));
    return QVDropWindowManager::keptInside(QRect(origin, QSize(frame.width(), frame.height() + growth)), available);
}

void place(QWidget *window, int growth, bool first)
{
    if (!window)
        return;
    const QRect frame = frameOf(window);
    if (first) {
        const QRect available = QVDropWindowManager::availableAreaAt(QCursor::pos());
        window->move(firstOrigin(frame.size(), growth, available));
        return;
    }
    const QRect available = QVDropWindowManager::availableAreaAt(frame.center());
    const QPoint inside = QVDropWindowManager::keptInside(frame.adjusted(0, 0, 0, growth), available);
    if (inside != frame.topLeft())
        window->move(inside);
}

void liftAboveBottomEdge(QWidget *window)
{
    if (!window)
        return;
    const QRect frame = frameOf(window);
    const QRect available = QVDropWindowManager::availableAreaAt(frame.center());
    if (!available.isValid() || frame.bottom() <= available.bottom())
        return;
    // A frame ending 50 pixels below the area moves up by 50, but its top stops at the area's top.
    window->move(frame.x(), qMax(available.top(), frame.y() - (frame.bottom() - available.bottom())));
}

} // namespace QVSmartAddPlacement
