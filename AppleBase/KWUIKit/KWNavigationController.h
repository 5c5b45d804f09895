#pragma once

#include "KWDelegatePointer.h"
#include "KWViewController.h"

#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>

class QLabel;
class QParallelAnimationGroup;
class KWNavigationController;

// Hears what a navigation stack shows and removes. All optional.
class KWNavigationControllerDelegate
{
public:
    virtual ~KWNavigationControllerDelegate() = default;
    virtual void navigationControllerDidShowViewController(KWNavigationController *, KWViewController *, bool) {}
    virtual void navigationControllerWillShowViewController(KWNavigationController *, KWViewController *, bool) {}
    virtual void navigationControllerWillRemoveViewControllers(KWNavigationController *,
                                                               const QList<KWViewControllerPtr> &, bool) {}
    virtual void navigationControllerDidRemoveViewControllers(KWNavigationController *,
                                                              const QList<KWViewControllerPtr> &, bool) {}
};

// A stack of view controllers shown one at a time in one view, the top one filling it, with a
// horizontal slide of 0.5 seconds between them when animated: a push enters from the right, a
// pop from the left. During a slide only two pictures of the views move; the real view is put
// in when the slide ends.
//
// Order of the calls: (pop: willRemove), willShow, viewWillAppear of the new top,
// viewWillDisappear of the old top, then didShow, viewDidAppear, viewDidDisappear, (pop:
// didRemove, detach). With a slide, the part from didShow on comes when the slide ends, so a
// pop's didRemove and detach come before didShow.
//
// A navigation started while a slide still runs first finishes that slide (its end calls come
// at once, in their order), so the new one starts from a settled stack and no picture is left.
class KWNavigationController : public KWViewController
{
    Q_OBJECT
public:
    static constexpr int slideMilliseconds = 500;

    // A stack of `frame` whose root is `root`, or a plain controller when none is given. The
    // root gets viewWillAppear(false); nothing else is called.
    explicit KWNavigationController(const QRect &frame = QRect(), KWViewControllerPtr root = nullptr);
    ~KWNavigationController() override;

    KWViewController *topViewController() const;
    KWViewController *visibleViewController() const { return topViewController(); }
    QList<KWViewControllerPtr> viewControllers() const { return m_viewControllers; }

    void setViewControllers(const QList<KWViewControllerPtr> &controllers, bool animated = false);
    // Pushes without any test (the caller pushes only controllers that are not on the stack).
    void pushViewController(const KWViewControllerPtr &controller, bool animated);
    // The popped controller; null while a pop runs or when only the root is left.
    KWViewControllerPtr popViewControllerAnimated(bool animated);
    // The removed controllers in stack order: empty with only the root; none (nullopt) while a
    // pop runs.
    std::optional<QList<KWViewControllerPtr>> popToRootViewControllerAnimated(bool animated);
    // The removed controllers: empty when the target is the top or not on the stack.
    std::optional<QList<KWViewControllerPtr>> popToViewController(KWViewController *target, bool animated);

    void setDelegate(KWNavigationControllerDelegate *delegate) { m_delegate.set(delegate); }
    KWNavigationControllerDelegate *delegate() const { return m_delegate.get(); }
    bool isPoping() const { return m_isPoping; }
    void setIsPoping(bool poping) { m_isPoping = poping; }

    // Whether a slide is running, and ending it at once (its end calls run now).
    bool isSliding() const { return m_slide != nullptr; }
    void finishSlide();

Q_SIGNALS:
    // A view swap ended (at once without animation, when the slide ends with it).
    void transitionFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slide;
    void navigate(const KWViewControllerPtr &from, const KWViewControllerPtr &to, bool animated, bool push);
    void finishNavigation(const KWViewControllerPtr &from, const KWViewControllerPtr &to, bool animated);
    // The removal part that the three pops share.
    QList<KWViewControllerPtr> popTo(qsizetype keep, bool animated);

    QList<KWViewControllerPtr> m_viewControllers;
    KWDelegatePointer<KWNavigationControllerDelegate> m_delegate;
    bool m_isPoping = false;
    std::unique_ptr<Slide> m_slide;
    quint64 m_slideSerial = 0;
};
