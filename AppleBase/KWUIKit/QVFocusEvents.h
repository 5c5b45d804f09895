#pragma once

#include <QFocusEvent>

// Whether a focus event only follows the window gaining or losing the keyboard (another window
// became active, a popup opened).
inline bool QVIsWindowFocusChange(const QFocusEvent *event)
{
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

// The focus of a control as its window sees it: it stays with the control while another window
// is active, so leaving and re-entering the window is no change. The first focus a window gives
// on activation is one.
class QVFocusTracker
{
public:
    bool isFocused() const { return m_focused; }
    // Answers whether the event made the control focused.
    bool gained(const QFocusEvent *)
    {
        if (m_focused)
            return false;
        m_focused = true;
        return true;
    }
    // Answers whether the event took the focus from the control.
    bool lost(const QFocusEvent *event)
    {
        if (!m_focused || QVIsWindowFocusChange(event))
            return false;
        m_focused = false;
        return true;
    }

private:
    bool m_focused = false;
};
