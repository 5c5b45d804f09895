#pragma once

#include "KWViewController.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QVNoticesList;
class QWidget;

// The notices popover of the main window's title bar: the notices list (from
// QVWindowContentFactory::makeNoticesList, or an empty view until a list exists) in a popup of the
// kit's popup manager, hanging under the notices button. An outside click or Escape closes it
// through the manager's event filter. Opened below its anchor, it is shifted left by its offset
// from being centred under the anchor. Main thread only.
class QVNoticesPopover : public QObject
{
    Q_OBJECT
public:
    // The offsets the title bar gives it: with notices listed, and without.
    static constexpr int offsetWithItems = 122;
    static constexpr int offsetWithoutItems = 29;
    // The size of the empty content shown while no list is made.
    static constexpr int emptyWidth = 320;
    static constexpr int emptyHeight = 120;

    explicit QVNoticesPopover(QObject *parent = nullptr);
    ~QVNoticesPopover() override;

    KWViewController *contentViewController() const { return m_content.get(); }
    // The hosted list, or null while none was made.
    QVNoticesList *list() const;

    void setOffset(int offset) { m_offset = offset; }
    int offset() const { return m_offset; }

    // Whether its popup is on screen.
    bool isShown() const;
    // Opens it under `anchor` (the preferred edge is the anchor's lower one), and not above the
    // bottom of `clearOf` when one is given (the strip the anchor sits in, whose other controls
    // it would cover).
    void showRelativeToView(QWidget *anchor, QWidget *clearOf = nullptr);
    void close();
    // The popup window while it is shown, else null.
    QWidget *window() const;

    // Where a popup of `width` goes under an anchor at `anchor` (screen coordinates): its x is the
    // anchor's centre less half the width (rounded down) less the offset.
    static QPoint originBelow(const QRect &anchor, int width, int offset);

    // Whether the popup was closed by the press that now clicks its anchor (the anchor's click
    // then must not open it again); asking forgets it.
    bool takeClosedByAnchorPress();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KWViewControllerPtr m_content;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_window;
    int m_offset = offsetWithoutItems;
    bool m_closedByAnchorPress = false;
    bool m_hiddenDuringEvent = false;   // closed while the event now handled is delivered
};
