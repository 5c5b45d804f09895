#pragma once

#include <QRect>

class KWScrollView;

// Makes `scroll` the scrolled frame of a page at `frame`: no border, no focus, no horizontal
// scroller, its document sized by the page, and the pages' patterned background behind it.
void QVPreparePageScrollView(KWScrollView *scroll, const QRect &frame);
