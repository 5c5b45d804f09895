#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

// The tray item's popup: a frameless white window with rounded corners (3) and an arrow (base 20,
// height 10) towards the tray icon, hanging 5 pixels below it (or standing above it when the screen
// has no room below), hosting one view with a margin of 2. It follows the hosted view's size and
// the view follows the window's (the Today list resizes either). It stays above other windows and
// on every desktop, and fades in over 0.2 s.
class QVStatusItemPopup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int distance = 5;
    static constexpr int margin = 2;
    static constexpr int cornerRadius = 3;
    static constexpr int arrowBaseWidth = 20;
    static constexpr int arrowHeight = 10;
    // The body when nothing is hosted (the Today list's width and empty height).
    static constexpr QSize emptySize{360, 80};

    struct Placement
    {
        QRect frame;     // screen coordinates
        bool arrowUp;    // below the icon, the arrow on top
        int arrowX;      // the arrow's tip, window coordinates
    };
    // Where a popup around `contentSize` goes for an icon at `icon` (a point is an empty rect) on a
    // screen's available area: centred under the icon and kept on the screen.
    static Placement place(const QRect &icon, const QSize &contentSize, const QRect &screen);

    explicit QVStatusItemPopup(QWidget *content, const QRect &icon);
    ~QVStatusItemPopup() override;

    QWidget *content() const { return m_content; }
    const Placement &placement() const { return m_placement; }
    // Hands the hosted view back (unparented, hidden) before the popup goes.
    QWidget *takeContent();
    // Places the window for its icon and content size again.
    void updatePlacement();

Q_SIGNALS:
    // The popup lost the activation (another window or program took it).
    void deactivated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect bodyRect() const;
    QSize contentSize() const;

    QPointer<QWidget> m_content;
    QRect m_icon;
    Placement m_placement{};
    bool m_placing = false;
    bool m_faded = false;
};
