/*
 * Declares a QTextEdit that draws its own frame and placeholder, and the interface that hears its
 * focus changes. The look is held in plain members, and each setter that changes one schedules a
 * repaint of the viewport, where paintEvent reads them. The delegate and the focus tracker affect
 * the notices, not the drawing.
 */
#pragma once

#include "KWDelegatePointer.h"
#include "QVFocusEvents.h"
#include "QVTextDrawing.h"

#include <QTextEdit>
#include <optional>

class KXTextView;

// Told when a KXTextView takes and loses the keyboard focus.
class QVResponderDelegate
{
public:
    virtual ~QVResponderDelegate() = default;
    // The default bodies do nothing, so a delegate overrides just the notice it needs.
    virtual void textViewDidBecomeFirstResponder(KXTextView *view) { Q_UNUSED(view); }
    virtual void textViewDidResignFirstResponder(KXTextView *view) { Q_UNUSED(view); }
};

// A text view with a rounded border and background that follow the focus, and a placeholder
// shown while it is empty (also while focused).
class KXTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit KXTextView(QWidget *parent = nullptr);

    float cornerRadius() const { return m_cornerRadius; }
    // The viewport is updated rather than the view itself, because that is the widget paintEvent
    // draws on.
    void setCornerRadius(float radius) { m_cornerRadius = radius; viewport()->update(); }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color) { m_borderColor = color; viewport()->update(); }
    QColor highlightBorderColor() const { return m_highlightBorderColor; }
    void setHighlightBorderColor(const QColor &color) { m_highlightBorderColor = color; viewport()->update(); }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; viewport()->update(); }
    QColor highlightBackgroundColor() const { return m_highlightBackgroundColor; }
    void setHighlightBackgroundColor(const QColor &color) { m_highlightBackgroundColor = color; viewport()->update(); }

    const QVTextPlaceholder &placeholder() const { return m_placeholder; }
    // Replaces the colour chosen in the constructor too; setPlaceholderText keeps it.
    void setPlaceholder(const QVTextPlaceholder &placeholder) { m_placeholder = placeholder; viewport()->update(); }
    void setPlaceholderText(const QString &text) { m_placeholder.text = text; viewport()->update(); }
    // Both conditions are needed; a single typed space already makes the document non-empty and
    // hides the placeholder.
    bool showsPlaceholder() const { return !m_placeholder.text.isEmpty() && document()->isEmpty(); }

    // Asked afresh from the widget at each paint, so no stored focus flag can go stale.
    bool isFirstResponder() const { return hasFocus(); }
    QVResponderDelegate *responderDelegate() const { return m_responderDelegate.get(); }
    void setResponderDelegate(QVResponderDelegate *delegate) { m_responderDelegate.set(delegate); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    float m_cornerRadius = 3;
    QColor m_borderColor;
    QColor m_highlightBorderColor;
    QColor m_backgroundColor;
    QColor m_highlightBackgroundColor;
    QVTextPlaceholder m_placeholder;
    KWDelegatePointer<QVResponderDelegate> m_responderDelegate;
    QVFocusTracker m_focus;
};
