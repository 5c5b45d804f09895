/*
 * Applies the common frame, scrolling and background settings to a page's scroll view in one call.
 */
#include "QVPageScrollView.h"

#include "KWImage.h"
#include "KWScrollView.h"

void QVPreparePageScrollView(KWScrollView *scroll, const QRect &frame)
{
    scroll->setGeometry(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);
    QPalette palette = scroll->palette();
    palette.setBrush(QPalette::Window, QBrush(KWImage::imageNamed(QStringLiteral("bg-center"))));
    scroll->setPalette(palette);
    scroll->setBackgroundRole(QPalette::Window);
    scroll->setAutoFillBackground(true);
    // The viewport lies over the scroll view; filling its own background would cover the brush set
    // above.
    scroll->viewport()->setAutoFillBackground(false);
}
