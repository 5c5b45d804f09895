#pragma once

#include "KWDelegatePointer.h"

#include <QScrollArea>

class QWheelEvent;
class KWScrollView;

// Takes the wheel events of a KWScrollView. Answering true means the delegate handled the
// event: the scroll view then does not scroll by itself.
class KWScrollViewDelegate
{
public:
    virtual ~KWScrollViewDelegate() = default;
    virtual bool scrollViewDidScrollWheel(KWScrollView *scrollView, QWheelEvent *event)
    {
        Q_UNUSED(scrollView);
        Q_UNUSED(event);
        return false;
    }
};

// A scroll area whose vertical scroller lies over the right edge of the content (14 points in
// from the right) instead of beside it, and whose content may keep a border of one point around
// it (three at the bottom), fixed at creation.
class KWScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit KWScrollView(QWidget *parent = nullptr) : KWScrollView(QRect(), false, parent) {}
    KWScrollView(const QRect &frame, bool needShowBorder, QWidget *parent = nullptr);

    bool needShowBorder() const { return m_needShowBorder; }
    void setDelegate(KWScrollViewDelegate *delegate) { m_delegate.set(delegate); }
    KWScrollViewDelegate *delegate() const { return m_delegate.get(); }

    // Lays the content and the scroller out again (done on every resize and scroller change).
    void tile();

    // How far in from the right edge the scroller lies over the content: 14 while it shows, else 0.
    // Content that must stay in sight keeps this much clear at its right.
    int scrollerCoverWidth() const;

protected:
    // The scroller appeared or went away (the content's height crossed the visible height).
    virtual void scrollerVisibilityChanged() {}

    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QWidget *scroller() const;

    bool m_needShowBorder = false;
    bool m_tiling = false;
    bool m_scrollerShown = false;
    KWDelegatePointer<KWScrollViewDelegate> m_delegate;
};
