#pragma once

#include <QMainWindow>
#include <QWidget>

class QTimer;

// The small turning wheel of the title bar, shown while a sync runs.
class QVSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit QVSpinner(QWidget *parent = nullptr);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer = nullptr;
    int m_step = 0;
};

// The 36-point strip at the top of the main window, drawn as its title bar: grey with rounded
// top corners, a light line under its top edge and a darker one along its bottom (the divider at
// the sidebar's edge is an item of the bars). The window manager keeps its own frame around the window.
class QVTitleBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 36;
    explicit QVTitleBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The main window: a QMainWindow that tells its controller when it closes and resizes, and
// drops the keyboard focus of an hours-and-minutes field when a click lands where no control
// takes it.
class QVMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit QVMainWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    void windowWillClose();
    void windowDidResize();
    // The window was shown for the first time (presented).
    void firstShown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_shown = false;
};
