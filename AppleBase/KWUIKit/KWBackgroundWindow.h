#pragma once

#include <QBrush>
#include <QColor>
#include <QWidget>

// The common ground of the kit's top-level windows: a background brush painted behind the
// content, the rounded coloured background (an image of the window's size at the moment it is
// set, tiled as a pattern, so a window that grows keeps the image made at the old size until the
// owner sets the background again), and the answers to whether the window may take keyboard
// focus ("key") and whether it may be the application's main window.
//
// A window with a rounded or pattern background is not opaque: its corners show what lies behind
// it (WA_TranslucentBackground, which needs a compositor to look right on X11; without one the
// corners show black, which is the platform's limit, not the window's).
class KWBackgroundWindow : public QWidget
{
    Q_OBJECT
public:
    explicit KWBackgroundWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    // The rounded background: an image as large as the window now is, holding the rounded
    // rectangle of the colour with `radius` on both axes, tiled as the window's background.
    void setRoundedBackground(const QColor &color, qreal radius);
    // The brush the rounded background would be, without setting it.
    QBrush roundedBackground(const QColor &color, qreal radius) const;
    // Any brush as the background (a pattern image keeps square corners).
    void setBackgroundBrush(const QBrush &brush);
    QBrush backgroundBrush() const { return m_background; }

    virtual bool canBecomeKeyWindow() const { return true; }
    virtual bool canBecomeMainWindow() const { return true; }

protected:
    // The rounded background with a kept radius (KWWindow and KWPanel make these public): the
    // colour alone uses the kept radius, so a later colour change keeps the corners; setting the
    // radius alone repaints nothing.
    void setBackgroundColor(const QColor &color, qreal cornerRadius);
    void setBackgroundColor(const QColor &color) { setRoundedBackground(color, m_cornerRadius); }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius) { m_cornerRadius = radius; }

    void paintEvent(QPaintEvent *event) override;
    // Refuses activation to a window that may not become key.
    bool event(QEvent *event) override;

private:
    QBrush m_background;
    qreal m_cornerRadius = 0;
};
