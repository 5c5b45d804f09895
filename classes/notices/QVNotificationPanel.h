#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QVNotificationPanel;

// Told of clicks on a panel.
class QVNotificationPanelDelegate
{
public:
    virtual ~QVNotificationPanelDelegate() = default;
    virtual void didClickNotificationWindow(QVNotificationPanel *panel) = 0;
};

// One of the program's own notification panels, shown where the desktop has no notification
// service: a frameless, translucent, stay-on-top tool window of 300 x 65 with a rounded light
// background, the notification icon, a title line and a message line (both cut at the tail).
// A click tells the delegate and goes no further.
class QVNotificationPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 300;
    static constexpr int Height = 65;

    QVNotificationPanel(const QString &title, const QString &message, const QRect &frame);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    void setPanelDelegate(QVNotificationPanelDelegate *delegate) { m_delegate = delegate; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_title;
    QString m_message;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QVNotificationPanelDelegate *m_delegate = nullptr;
};

// Stacks the panels at the top right of the primary screen: a new one at the top, 50 from the
// right edge and 35 from the top, pushing the older ones down by 70; at most five on screen, a
// sixth removes the lowest. A click slides the panel off to the right, and the older panels below
// it move up to close the gap. Panels stay until clicked or pushed out.
//
// The stack keeps clear of the title bars of the program's other windows (the window manager's
// frame and the 36-pixel strip of buttons the windows draw at their top): where its place would
// cover one, the whole stack moves down below it, as far as the screen allows, and follows when
// such a window is shown, moved, resized or hidden while panels are up.
class QVNotificationPanelManager : public QObject, public QVNotificationPanelDelegate
{
    Q_OBJECT
public:
    static constexpr int MaxPanels = 5;
    static constexpr int Step = 70;
    static constexpr int SlideMilliseconds = 200;
    // The strip at the top of a window's own area that holds its buttons.
    static constexpr int TitleStripHeight = 36;
    // The space kept between a title bar and the stack below it.
    static constexpr int Gap = 5;

    // The screen rectangle is taken once (the primary screen's geometry unless given).
    explicit QVNotificationPanelManager(QObject *parent = nullptr);
    QVNotificationPanelManager(const QRect &screen, QObject *parent = nullptr);
    ~QVNotificationPanelManager() override;

    QVNotificationPanel *createAndShowNotificationWithTitle(const QString &title, const QString &message);
    void didClickNotificationWindow(QVNotificationPanel *panel) override;
    // Takes every panel down.
    void removeAll();

    // The panels on screen, oldest first.
    QList<QVNotificationPanel *> panels() const;
    // The frame of a new panel in the design's terms (y up from the screen's bottom).
    QRect newPanelUpFrame() const { return QRect(m_originX, m_originY, QVNotificationPanel::Width, QVNotificationPanel::Height); }
    // A frame with y up as the screen's frame.
    QRect toScreen(const QRect &upFrame) const;

    // How far down the stack of `count` panels moves from its place so that it covers none of
    // the title bars (screen rectangles) given; 0 when it covers none there.
    int clearanceBelow(const QList<QRect> &titleBars, qsizetype count) const;
    // The title bars of the program's visible windows other than the panels and popups.
    static QList<QRect> windowTitleBars();

Q_SIGNALS:
    // A clicked panel finished sliding out and is gone.
    void panelClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveDownExistWindow();
    void moveUpWindowUnderIndex(qsizetype index);
    // Puts every panel of the list in its slot: the newest at the top of the stack.
    void layoutPanels();
    void followWindows(bool follow);

    QRect m_screen;
    int m_originX = 0;
    int m_originY = 0;
    QList<QPointer<QVNotificationPanel>> m_windowItems;
    bool m_following = false;
    bool m_layoutPending = false;
};
