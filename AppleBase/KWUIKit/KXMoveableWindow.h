#pragma once

#include "KWBackgroundWindow.h"
#include "KWDelegatePointer.h"

#include <QPoint>
#include <optional>

class QKeyEvent;
class KXMoveableWindow;

// Hears the key presses of a KXMoveableWindow (the task editor's shortcuts). Optional.
class KXMoveableWindowDelegate
{
public:
    virtual ~KXMoveableWindowDelegate() = default;
    virtual void KXWindowPostKeyDownEvent(KXMoveableWindow *window, QKeyEvent *event)
    {
        Q_UNUSED(window);
        Q_UNUSED(event);
    }
};

// A frameless-looking window that is not opaque, is dragged by its background (a press that no
// child took, moved by hand: no window manager is needed), always draws its controls as in the
// active window, never becomes the main window, clears the focus (ending any editing) on a
// background click, and tells its delegate of every key press before the standard handling.
class KXMoveableWindow : public KWBackgroundWindow
{
    Q_OBJECT
public:
    explicit KXMoveableWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    // The standard settings plus a white rounded background of radius 3.
    void enableStyle();
    // The rounded background (the editors use 0x2A2A2A at 0.96 alpha with radius 10).
    void setBackgroundColor(const QColor &color, float radius) { setRoundedBackground(color, radius); }
    // The brush of that background, not set.
    QBrush styleBackground(const QColor &color, float radius) const { return roundedBackground(color, radius); }
    // The named image of the application's images tiled as the background; square corners.
    void setBackgroundWithPatternImageName(const QString &imageName);

    // Not owned; a delegate that is a QObject is forgotten when it is destroyed.
    void setDelegate(KXMoveableWindowDelegate *delegate);
    KXMoveableWindowDelegate *delegate() const;

    bool canBecomeMainWindow() const override { return false; }
    // Always: the controls are drawn as in the key window.
    bool isKeyWindow() const { return true; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void keepActiveLook();

    KWDelegatePointer<KXMoveableWindowDelegate> m_delegate;
    std::optional<QPoint> m_dragOffset;   // press point relative to the window, while dragging
    bool m_adjustingPalette = false;
};
