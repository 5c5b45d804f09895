#pragma once

#include "KWPanel.h"

#include <QPoint>

// A panel moved by dragging its background: the window manager moves it where it can, the panel
// itself follows the pointer elsewhere. Its controls take their own clicks.
class QVMovablePanel : public KWPanel
{
    Q_OBJECT
public:
    using KWPanel::KWPanel;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // A thin border inside the rounded background.
    void paintBorder(QPainter &painter);

private:
    QPoint m_dragOffset{-1, -1};
};
