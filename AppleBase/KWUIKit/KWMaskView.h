#pragma once

#include "KWView.h"

// A view laid over a window's content while a window in front of it is open: left-button
// presses, drags, moves, enter and leave, and key presses stop here and reach neither the views
// beneath it nor its parents. The right button and the wheel keep their standard handling.
class KWMaskView : public KWView
{
    Q_OBJECT
public:
    using KWView::KWView;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};
