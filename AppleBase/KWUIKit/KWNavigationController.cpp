/*
 * Keeps a stack of view controllers and shows the view of the last one, either at once or by
 * sliding two pictures. Pushes, pops and replacements first finish any running slide, then change
 * the stack and call navigate(). A direct change ends there, an animated one in finishSlide(), and
 * both report through finishNavigation(). m_slide is set only while a slide is pending, and
 * m_isPoping refuses a pop requested from the callbacks of another.
 */
#include "KWNavigationController.h"

#include "KWViewUtilities.h"

#include <QEvent>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

// A running slide: the two pictures that move and what its end must do.
struct KWNavigationController::Slide
{
    QParallelAnimationGroup *group = nullptr;
    QLabel *exitPicture = nullptr;
    QLabel *entryPicture = nullptr;
    // Shared ownership keeps both controllers alive until the slide ends, even if the popped one
    // has no other owner.
    KWViewControllerPtr from;
    KWViewControllerPtr to;
    quint64 serial = 0;
};

namespace {

// Makes a still picture of a view, so the slide moves one pixmap instead of a live widget tree.
// The explicit show() is needed because a child added to a visible parent starts hidden.
QLabel *picture(QWidget *parent, QWidget *of, const QRect &frame)
{
    auto *label = new QLabel(parent);
    label->setPixmap(KWViewUtilities::flattenWithSubviews(of));
    label->setGeometry(frame);
    label->show();
    return label;
}

QPropertyAnimation *moveTo(QLabel *label, const QRect &frame, QObject *parent)
{
    auto *animation = new QPropertyAnimation(label, "geometry", parent);
    animation->setDuration(KWNavigationController::slideMilliseconds);
    // The animation starts from where the label is now, so the label must be placed before this
    // call.
    animation->setStartValue(label->geometry());
    animation->setEndValue(frame);
    return animation;
}

} // namespace

KWNavigationController::KWNavigationController(const QRect &frame, KWViewControllerPtr root)
{
    view()->setGeometry(frame);
    view()->installEventFilter(this);
    // A missing root is replaced by a plain controller, because the rest of the class calls last()
    // on the stack without checking for an empty one.
    if (!root)
        root = std::make_shared<KWViewController>();
    root->attachNavigationController(this);
    m_viewControllers.append(root);
    root->view()->setParent(view());
    root->view()->setGeometry(view()->rect());
    root->view()->show();
    root->viewWillAppear(false);
}

// A slide cut short here does not reach finishNavigation(), so its closing messages are not sent.
KWNavigationController::~KWNavigationController()
{
    if (m_slide) {
        m_slide->group->stop();
        m_slide.reset();
    }
}

KWViewController *KWNavigationController::topViewController() const
{
    return m_viewControllers.isEmpty() ? nullptr : m_viewControllers.last().get();
}

void KWNavigationController::setViewControllers(const QList<KWViewControllerPtr> &controllers, bool animated)
{
    // The stack is never empty.
    if (controllers.isEmpty() || controllers.contains(nullptr))
        return;
    finishSlide();
    const KWViewControllerPtr from = m_viewControllers.last();
    const KWViewControllerPtr to = controllers.last();
    // Looked up in the old stack, before it is replaced. A new top that lay below the old one
    // slides in like a pop: from A, B, C to A is a pop, while from A, B, C to A, D is a push.
    const qsizetype position = m_viewControllers.indexOf(to);
    const bool push = !(position >= 0 && position < m_viewControllers.size() - 1);
    m_viewControllers = controllers;
    navigate(from, to, animated, push);
}

void KWNavigationController::pushViewController(const KWViewControllerPtr &controller, bool animated)
{
    if (!controller)
        return;
    finishSlide();
    const KWViewControllerPtr from = m_viewControllers.last();
    controller->attachNavigationController(this);
    m_viewControllers.append(controller);
    navigate(from, controller, animated, true);
}

// The root is never popped. The flag covers only the call itself, not the slide, so a pop during a
// running slide is accepted and finishes that slide first.
KWViewControllerPtr KWNavigationController::popViewControllerAnimated(bool animated)
{
    if (m_isPoping || m_viewControllers.size() <= 1)
        return nullptr;
    finishSlide();
    m_isPoping = true;
    const QList<KWViewControllerPtr> removed = popTo(m_viewControllers.size() - 1, animated);
    m_isPoping = false;
    return removed.first();
}

// No value means the call was refused because another pop is under way; an empty list means there
// was nothing above the root.
std::optional<QList<KWViewControllerPtr>> KWNavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_isPoping)
        return std::nullopt;
    if (m_viewControllers.size() <= 1)
        return QList<KWViewControllerPtr>();
    finishSlide();
    m_isPoping = true;
    const QList<KWViewControllerPtr> removed = popTo(1, animated);
    m_isPoping = false;
    return removed;
}

std::optional<QList<KWViewControllerPtr>> KWNavigationController::popToViewController(KWViewController *target,
                                                                                       bool animated)
{
    if (m_isPoping)
        return std::nullopt;
    qsizetype position = -1;
    for (qsizetype i = 0; i < m_viewControllers.size(); ++i) {
        if (m_viewControllers.at(i).get() == target)
            position = i;
    }
    // A target that is absent or already on top leaves the stack alone. With A, B, C, D and target
    // B the position is 1, so two controllers are kept and C and D are returned.
    if (position < 0 || position == m_viewControllers.size() - 1)
        return QList<KWViewControllerPtr>();
    finishSlide();
    m_isPoping = true;
    const QList<KWViewControllerPtr> removed = popTo(position + 1, animated);
    m_isPoping = false;
    return removed;
}

// Needs keep to lie between 1 and the stack's size less one, so that both lists have a last
// element. The stack is shortened before the delegate hears of it, so topViewController() already
// answers the destination. Of the removed controllers, only the former top gets the disappear
// calls.
QList<KWViewControllerPtr> KWNavigationController::popTo(qsizetype keep, bool animated)
{
    const QList<KWViewControllerPtr> removed = m_viewControllers.mid(keep);
    m_viewControllers.resize(keep);
    if (KWNavigationControllerDelegate *d = delegate())
        d->navigationControllerWillRemoveViewControllers(this, removed, animated);
    navigate(removed.last(), m_viewControllers.last(), animated, false);
    if (KWNavigationControllerDelegate *d = delegate())
        d->navigationControllerDidRemoveViewControllers(this, removed, animated);
    // Detaching comes after navigate(), so viewWillDisappear() still runs with the navigation
    // controller attached. In an animated pop the slide has only started by now, and
    // viewDidDisappear() follows after the detaching.
    for (const KWViewControllerPtr &controller : removed)
        controller->attachNavigationController(nullptr);
    return removed;
}

void KWNavigationController::navigate(const KWViewControllerPtr &from, const KWViewControllerPtr &to, bool animated,
                                      bool push)
{
    const QRect bounds = view()->rect();
    if (KWNavigationControllerDelegate *d = delegate())
        d->navigationControllerWillShowViewController(this, to.get(), animated);
    to->viewWillAppear(animated);
    from->viewWillDisappear(animated);

    QWidget *fromView = from->view();
    QWidget *toView = to->view();
    if (!animated) {
        // When the same view stays on top it must not be taken out. For the incoming view, show()
        // comes last because setParent() hides a widget.
        if (fromView != toView)
            fromView->setParent(nullptr);
        toView->setParent(view());
        toView->setGeometry(bounds);
        toView->show();
        finishNavigation(from, to, false);
        return;
    }

    QRect entry = bounds;
    QRect exit = bounds;
    // With a width of 300, a push brings the new view from 300 to 0 and sends the old one from 0
    // to -300; a pop mirrors both.
    entry.moveLeft(push ? bounds.width() : -bounds.width());
    exit.moveLeft(push ? -bounds.width() : bounds.width());

    m_slide = std::make_unique<Slide>();
    m_slide->from = from;
    m_slide->to = to;
    // The pictures are taken while both views have their final size.
    toView->setGeometry(entry);
    m_slide->exitPicture = picture(view(), fromView, bounds);
    m_slide->entryPicture = picture(view(), toView, entry);
    m_slide->entryPicture->raise();
    // The live views leave the window while their pictures move; finishSlide() puts the incoming
    // one back.
    fromView->setParent(nullptr);
    if (toView->parent() == view())
        toView->setParent(nullptr);

    // The group belongs to the exit picture, so deleting that picture also deletes both
    // animations.
    m_slide->group = new QParallelAnimationGroup(m_slide->exitPicture);
    m_slide->group->addAnimation(moveTo(m_slide->exitPicture, exit, m_slide->group));
    m_slide->group->addAnimation(moveTo(m_slide->entryPicture, bounds, m_slide->group));
    // The end runs from the event loop, after the animation has let go of its pictures; a slide
    // that was finished by hand in between is not finished twice.
    const quint64 serial = ++m_slideSerial;
    // If slide 1 is finished by hand while its queued call is waiting and slide 2 starts, the call
    // still carries 1, does not match 2 and is dropped.
    m_slide->serial = serial;
    connect(m_slide->group, &QAbstractAnimation::finished, this, [this, serial] {
        if (m_slide && m_slide->serial == serial)
            finishSlide();
    }, Qt::QueuedConnection);
    m_slide->group->start();
}

// Brings a slide to its final state, whether it ran out or a new navigation cuts it short. Without
// a slide it does nothing.
void KWNavigationController::finishSlide()
{
    if (!m_slide)
        return;
    // Emptying m_slide first lets the callbacks below start another navigation without finding
    // this slide again, while the local pointer keeps its controllers alive.
    const std::unique_ptr<Slide> slide = std::move(m_slide);
    // Prevents further finished signals from arriving; a call already queued is caught by the
    // serial check.
    slide->group->disconnect(this);
    slide->group->stop();
    delete slide->exitPicture;   // with the animations it holds
    delete slide->entryPicture;
    QWidget *toView = slide->to->view();
    toView->setParent(view());
    // Reads the size afresh, since the container may have been resized during the slide.
    toView->setGeometry(view()->rect());
    toView->show();
    finishNavigation(slide->from, slide->to, true);
}

// The common end of direct and animated changes: first the delegate, then the shown controller,
// then the hidden one, and the signal last, when all of them have been told.
void KWNavigationController::finishNavigation(const KWViewControllerPtr &from, const KWViewControllerPtr &to,
                                              bool animated)
{
    if (KWNavigationControllerDelegate *d = delegate())
        d->navigationControllerDidShowViewController(this, to.get(), animated);
    to->viewDidAppear(animated);
    from->viewDidDisappear(animated);
    Q_EMIT transitionFinished();
}

bool KWNavigationController::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the top view as large as the container. During a slide the live view is out of the
    // container, so the resize is left to finishSlide().
    if (watched == view() && event->type() == QEvent::Resize && !m_slide) {
        if (KWViewController *top = topViewController(); top && top->view()->parent() == view())
            top->view()->setGeometry(view()->rect());
    }
    return KWViewController::eventFilter(watched, event);
}
