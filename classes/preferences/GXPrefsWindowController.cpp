/*
 * Runs a window that switches between panes by tool bar items. showWindow() rebuilds the items
 * through setupToolbar(), whose addView() calls fill the identifier maps, and
 * displayViewForIdentifier() then swaps the pane and fits the window to it. Fades and window
 * resizes share one animation group, which is stopped and cleared before new animations go in;
 * finishTransition() tidies up when it runs to its end. There is no layout: the event filter
 * places the tool bar and content area at every resize.
 */
#include "GXPrefsWindowController.h"

#include "KWViewController.h"
#include "QVDropWindowManager.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QIcon>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QWidget>

namespace {
QPointer<GXPrefsWindowController> &sharedSlot()
{
    // The guarded pointer turns null by itself when the instance is deleted elsewhere.
    static QPointer<GXPrefsWindowController> slot;
    return slot;
}
constexpr int transitionMilliseconds = 250;
constexpr int slowTransitionMilliseconds = 1250;
} // namespace

GXPrefsWindowController::GXPrefsWindowController()
    : m_viewAnimation(new QParallelAnimationGroup(this))
{
    // A group stopped halfway does not emit finished, so an interrupted transition leaves its
    // tidying to the next one.
    connect(m_viewAnimation, &QAbstractAnimation::finished, this, &GXPrefsWindowController::finishTransition);
}

GXPrefsWindowController::~GXPrefsWindowController()
{
    // The animations work on the window and its panes, so they stop before those are deleted. The
    // window has no parent to delete it.
    m_viewAnimation->stop();
    delete m_window.data();
}

GXPrefsWindowController *GXPrefsWindowController::sharedInstance()
{
    return sharedSlot().data();
}

void GXPrefsWindowController::setSharedInstance(GXPrefsWindowController *instance)
{
    sharedSlot() = instance;
}

void GXPrefsWindowController::resetSharedPrefsWindowController()
{
    GXPrefsWindowController *instance = sharedSlot().data();
    // The slot is emptied before the window closes, so whatever runs on closing no longer finds
    // this instance as the shared one.
    sharedSlot() = nullptr;
    if (!instance)
        return;
    if (instance->m_window && instance->m_window->isVisible())
        instance->m_window->close();
    delete instance;
}

QWidget *GXPrefsWindowController::window()
{
    if (!m_window)
        makeWindow();
    return m_window;
}

void GXPrefsWindowController::makeWindow()
{
    auto *window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                            | Qt::WindowMinimizeButtonHint);
    window->setObjectName(QStringLiteral("PreferencesWindow"));
    // close() must only hide the window, because its panes are used again at the next show.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setAutoFillBackground(true);
    m_toolbar = new QToolBar(window);
    m_toolbar->setObjectName(QStringLiteral("GXPreferencesToolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(32, 32));
    m_itemGroup = new QActionGroup(m_toolbar);
    m_itemGroup->setExclusive(true);
    m_contentSubview = new QWidget(window);
    m_contentSubview->setObjectName(QStringLiteral("PreferencesContent"));
    window->installEventFilter(this);
    window->resize(1000, 1000);
    m_window = window;
    // Escape and Ctrl+W close the window (a hot-key field that records takes every key first; a
    // popup open over a pane takes Escape).
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        const bool escape = keys == QKeySequence(Qt::Key_Escape);
        connect(shortcut, &QShortcut::activated, this, [this, escape] {
            // The popup is asked about only for Escape; Ctrl+W goes straight to closing.
            if (m_window && !(escape && QVDropWindowManager::sharedInstance().escapeClosesPopup()))
                m_window->close();
        });
    }
}

void GXPrefsWindowController::addView(QWidget *view, const QString &label, const QString &imageName)
{
    // Makes the tool bar, item group and content area if this is the first call; the lines below
    // use them.
    window();
    const QString identifier = label;
    m_toolbarIdentifiers.append(identifier);
    m_toolbarViews.insert(identifier, view);
    // An '&' of the label ("Plan & Review") is shown, not taken as a mnemonic.
    auto *item = new QAction(QString(label).replace(QLatin1Char('&'), QLatin1String("&&")), m_itemGroup);
    // The identifier keeps the plain label: "Plan & Review" has the text "Plan && Review" but is
    // looked up with a single '&'.
    item->setObjectName(identifier);
    item->setCheckable(true);
    const QString imagePath = QStringLiteral(":/images/%1.svg").arg(imageName);
    if (QFile::exists(imagePath))
        item->setIcon(QIcon(imagePath));
    // setChecked() does not emit triggered, so checking the first item in showWindow() starts no
    // transition.
    connect(item, &QAction::triggered, this, [this, identifier] { toggleActivePreferenceView(identifier); });
    m_toolbar->addAction(item);
    m_toolbarItems.insert(identifier, item);
    // A pane from an earlier show already sits in the content area and is left as it is, so the
    // shown one stays visible. A new pane becomes a child of that area, which then deletes it.
    if (view && view->parentWidget() != m_contentSubview) {
        view->setParent(m_contentSubview);
        view->hide();
    }
}

void GXPrefsWindowController::showWindow(const QString &identifier)
{
    window();
    // The pane list is rebuilt at every show.
    for (QAction *item : std::as_const(m_toolbarItems))
        delete item;
    // The items are deleted but the pane widgets stay, and m_shownView still points at the last
    // one. If a subclass adds that same widget again and it is asked for, it is simply still
    // there.
    m_toolbarIdentifiers.clear();
    m_toolbarViews.clear();
    m_toolbarItems.clear();
    setupToolbar();
    m_toolbar->adjustSize();
    // With no panes this is an empty text, for which there is neither an item to check nor a view
    // to show.
    const QString shown = identifier.isEmpty() ? m_toolbarIdentifiers.value(0) : identifier;
    if (QAction *item = m_toolbarItems.value(shown))
        item->setChecked(true);
    displayViewForIdentifier(shown, false);
    // Centred on the screen, then 45 pixels higher.
    if (QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
        const QRect frame = m_window->frameGeometry();
        const QRect area = screen->availableGeometry();
        // On a free area of 1920 by 1080 at the origin the centre is (959, 539), so a frame of 800
        // by 600 goes to x 559 and y 194.
        const QPoint centred(area.center().x() - frame.width() / 2, area.center().y() - frame.height() / 2 - 45);
        m_window->move(centred);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void GXPrefsWindowController::toggleActivePreferenceView(const QString &identifier)
{
    displayViewForIdentifier(identifier, true);
}

void GXPrefsWindowController::displayViewForIdentifier(const QString &identifier, bool animate)
{
    QWidget *newView = m_toolbarViews.value(identifier);
    if (!newView)
        return;
    QWidget *oldView = m_shownView;
    // Leftovers of a stopped transition go now.
    for (QWidget *child : m_contentSubview->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child != oldView && child != newView && child->isVisible()) {
            child->setGraphicsEffect(nullptr);
            child->hide();
        }
    // Asked again for a pane that is still fading in, the loop above hides the old pane at once,
    // while the fade-in and the resize run on.
    if (newView == oldView)
        return;
    // A pane narrower than the tool bar sits in the middle of the wider window.
    newView->move((frameForView(newView).width() - newView->width()) / 2, 0);
    newView->raise();
    // Set before the transition starts, because finishTransition() hides every pane except this
    // one.
    m_shownView = newView;
    if (animate && m_crossFade) {
        crossFadeView(oldView, newView);
    } else {
        // A fade still running would go on working on the panes that are swapped here.
        m_viewAnimation->stop();
        if (oldView) {
            oldView->setGraphicsEffect(nullptr);
            oldView->hide();
        }
        // A pane caught halfway through a fade is still partly transparent; without the effect it
        // shows in full.
        newView->setGraphicsEffect(nullptr);
        newView->show();
        const QRect frame = frameForView(newView);
        // With cross-fading off the panes swap at once and only the window size is animated.
        if (animate) {
            m_viewAnimation->clear();
            addWindowResize(frame, transitionMilliseconds);
            m_viewAnimation->start();
        } else {
            m_window->setGeometry(frame);
        }
    }
    if (m_toolbarItems.contains(identifier))
        m_window->setWindowTitle(identifier);
}

void GXPrefsWindowController::crossFadeView(QWidget *oldView, QWidget *newView)
{
    m_viewAnimation->stop();
    // clear() deletes the old animations; left in, they would run again with the new ones.
    m_viewAnimation->clear();
    // Shift held down at this moment stretches the transition from 250 to 1250 milliseconds.
    const bool slow = m_shiftSlowsAnimation && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    const int duration = slow ? slowTransitionMilliseconds : transitionMilliseconds;
    auto fade = [this, duration](QWidget *view, qreal from, qreal to) {
        auto *effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(from);
        // The view takes over the effect and deletes any earlier one, so a pane caught halfway
        // starts again at `from`.
        view->setGraphicsEffect(effect);
        auto *animation = new QPropertyAnimation(effect, "opacity");
        animation->setDuration(duration);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        animation->setStartValue(from);
        animation->setEndValue(to);
        m_viewAnimation->addAnimation(animation);
    };
    // The first pane shown has no predecessor; then only the fade-in and the resize run.
    if (oldView)
        fade(oldView, 1.0, 0.0);
    m_fadingView = oldView;
    newView->show();
    fade(newView, 0.0, 1.0);
    addWindowResize(frameForView(newView), duration);
    m_viewAnimation->start();
}

void GXPrefsWindowController::finishTransition()
{
    // Runs after a plain re-fit too, since that uses the same group. Removing the effects also
    // clears what a cross-fade stopped by refresh() left behind.
    for (QWidget *child : m_contentSubview->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        child->setGraphicsEffect(nullptr);
        if (child != m_shownView)
            child->hide();
    }
    m_fadingView = nullptr;
    m_window->setFocus();
    animationDidEnd();
}

void GXPrefsWindowController::animationDidEnd() {}

QRect GXPrefsWindowController::frameForView(QWidget *view) const
{
    const QRect current = m_window->geometry();
    const int barHeight = m_toolbar->sizeHint().height();
    // The pane's width, never narrower than the tool bar, whose items would otherwise go behind its
    // extension button.
    const int width = qMax(view->width(), m_toolbar->sizeHint().width());
    // The position stays and only the size changes. A pane of 600 by 400 under a tool bar of 640
    // by 60 gives a window of 640 by 460, and the pane is placed 20 pixels from the left.
    return QRect(current.x(), current.y(), width, view->height() + barHeight);
}

void GXPrefsWindowController::refresh()
{
    if (!m_window || !m_shownView)
        return;
    // A running resize is dropped too; the new one starts from the size the window has reached.
    m_viewAnimation->stop();
    m_viewAnimation->clear();
    const QRect frame = frameForView(m_shownView);
    m_shownView->move((frame.width() - m_shownView->width()) / 2, 0);
    addWindowResize(frame, transitionMilliseconds);
    m_viewAnimation->start();
}

void GXPrefsWindowController::addWindowResize(const QRect &frame, int duration)
{
    auto *resize = new QPropertyAnimation(m_window.data(), "geometry");
    resize->setDuration(duration);
    resize->setEasingCurve(QEasingCurve::InOutQuad);
    // Taken at the time of the call, so the animation begins without a jump.
    resize->setStartValue(m_window->geometry());
    resize->setEndValue(frame);
    m_viewAnimation->addAnimation(resize);
}

bool GXPrefsWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize: {
            const int barHeight = m_toolbar->sizeHint().height();
            m_toolbar->setGeometry(0, 0, m_window->width(), barHeight);
            // Undoes the sum in frameForView(): a window 460 high with a tool bar of 60 leaves 400
            // for the pane. A window lower than the tool bar gives height 0, not a negative one.
            m_contentSubview->setGeometry(0, barHeight, m_window->width(), qMax(0, m_window->height() - barHeight));
            break;
        }
        case QEvent::Close:
            // The program closing a window that is already hidden runs no hook and sends no
            // signal. Otherwise both come before the window hides, as the filter sees the event
            // first.
            if (event->spontaneous() || m_window->isVisible()) {
                windowWillClose();
                Q_EMIT windowClosed();
            }
            break;
        case QEvent::MouseButtonPress:
            // A click outside the fields ends any text editing.
            m_window->setFocus();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
