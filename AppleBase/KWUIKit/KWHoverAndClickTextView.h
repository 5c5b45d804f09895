#pragma once

#include "KWDelegatePointer.h"
#include "KXLocalAttachmentTextView.h"

#include <QTextCharFormat>
#include <optional>

class KWHoverAndClickTextView;

class KWHoverAndClickTextViewDelegate
{
public:
    virtual ~KWHoverAndClickTextViewDelegate() = default;
    virtual void didClickHoverAndClickTextView(KWHoverAndClickTextView *view) { Q_UNUSED(view); }
    // A double click while double clicks are allowed. Answers whether the delegate took it; the
    // default does not, and the click then gets the view's own handling.
    virtual bool didDoubleClickHoverAndClickTextView(KWHoverAndClickTextView *view)
    {
        Q_UNUSED(view);
        return false;
    }
};

// A text view that restyles its whole text while the pointer is over it, reports clicks on
// underlined text (or anywhere, with a dotted border) and optionally double clicks.
class KWHoverAndClickTextView : public KXLocalAttachmentTextView
{
    Q_OBJECT
public:
    // A hovered range starting here switches clicks on underlined text off.
    static constexpr qint64 NotFound = -1;
    struct Range
    {
        qint64 location = NotFound;
        qint64 length = 0;
    };

    explicit KWHoverAndClickTextView(QWidget *parent = nullptr);

    std::optional<QTextCharFormat> attributes() const { return m_attributes; }
    void setAttributes(const std::optional<QTextCharFormat> &attributes) { m_attributes = attributes; }
    std::optional<QTextCharFormat> hoverAttributes() const { return m_hoverAttributes; }
    void setHoverAttributes(const std::optional<QTextCharFormat> &attributes) { m_hoverAttributes = attributes; }
    Range hoveredRange() const { return m_hoveredRange; }
    void setHoveredRange(const Range &range) { m_hoveredRange = range; }
    bool isDotBorder() const { return m_isDotBorder; }
    void setIsDotBorder(bool flag) { m_isDotBorder = flag; viewport()->update(); }
    bool allowDoubleClick() const { return m_allowDoubleClick; }
    void setAllowDoubleClick(bool flag) { m_allowDoubleClick = flag; }

    KWHoverAndClickTextViewDelegate *clickDelegate() const { return m_clickDelegate.get(); }
    void setClickDelegate(KWHoverAndClickTextViewDelegate *delegate) { m_clickDelegate.set(delegate); }

    // The pointer entered or left the view (the owner decides where the view tracks it).
    void mouseEntered();
    void mouseExited();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle(const QTextCharFormat &format);
    // The click messages of a press; answers whether the event ends there.
    bool reportClick(QMouseEvent *event, bool doubleClick);

    bool m_isDotBorder = false;
    bool m_allowDoubleClick = false;
    std::optional<QTextCharFormat> m_attributes;
    std::optional<QTextCharFormat> m_hoverAttributes;
    Range m_hoveredRange;
    KWDelegatePointer<KWHoverAndClickTextViewDelegate> m_clickDelegate;
};
