/*
 * Checks a navigation stack by the order of the calls it makes to its delegate and its
 * controllers, and by the widgets in its view. Pages and the recorder write to one shared list
 * through a global pointer, which init() sets and cleanup() clears around each test. An animated
 * change makes some calls at once and the rest when the slide ends, so tests compare the list, let
 * the slide finish and compare again. The last slots check the frame helpers and the flattening of
 * a view into a picture.
 */
#include "QuorvaTest.h"

#include "KWNavigationController.h"
#include "KWViewUtilities.h"

#include <QLabel>

namespace {

// Every call of the stack, its delegate and its controllers, in order, as short lines.
QStringList *g_calls = nullptr;

// A controller that logs its four appearance calls, each as its name and the event, with a
// trailing * for an animated one. "B willAppear*" is page B about to appear with animation.
class Page : public KWViewController
{
public:
    // The view gets the same name as the page, so shownViews() can tell which page is on screen.
    explicit Page(const QString &name) : m_name(name) { view()->setObjectName(name); }
    QString name() const { return m_name; }
    void viewWillAppear(bool a) override { log("willAppear", a); }
    void viewDidAppear(bool a) override { log("didAppear", a); }
    void viewWillDisappear(bool a) override { log("willDisappear", a); }
    void viewDidDisappear(bool a) override { log("didDisappear", a); }

private:
    void log(const char *what, bool animated)
    {
        // The list exists only between init() and cleanup(), so a page called outside that time
        // logs nothing.
        if (g_calls)
            g_calls->append(QStringLiteral("%1 %2%3").arg(m_name, QLatin1String(what), animated ? "*" : ""));
    }
    QString m_name;
};

// Gives "?" for null and for a controller that is not a Page, so a log line can be built for any
// controller.
QString nameOf(KWViewController *controller)
{
    auto *page = dynamic_cast<Page *>(controller);
    return page ? page->name() : QStringLiteral("?");
}

QString namesOf(const QList<KWViewControllerPtr> &controllers)
{
    QStringList names;
    for (const KWViewControllerPtr &c : controllers)
        names.append(nameOf(c.get()));
    return names.join(',');
}

// Logs the delegate's calls into the same list as the pages, which makes the order between the two
// visible. Unlike Page::log() it doesn't check the pointer, so it may be attached only while
// init() has set the list.
class Recorder : public KWNavigationControllerDelegate
{
public:
    void navigationControllerDidShowViewController(KWNavigationController *, KWViewController *c, bool a) override
    {
        g_calls->append(QStringLiteral("didShow %1%2").arg(nameOf(c), a ? "*" : ""));
    }
    void navigationControllerWillShowViewController(KWNavigationController *, KWViewController *c, bool a) override
    {
        g_calls->append(QStringLiteral("willShow %1%2").arg(nameOf(c), a ? "*" : ""));
    }
    void navigationControllerWillRemoveViewControllers(KWNavigationController *, const QList<KWViewControllerPtr> &r,
                                                       bool a) override
    {
        g_calls->append(QStringLiteral("willRemove %1%2").arg(namesOf(r), a ? "*" : ""));
    }
    void navigationControllerDidRemoveViewControllers(KWNavigationController *, const QList<KWViewControllerPtr> &r,
                                                      bool a) override
    {
        g_calls->append(QStringLiteral("didRemove %1%2").arg(namesOf(r), a ? "*" : ""));
    }
};

// A slide shows its moving pictures as labels directly in the stack's view, while the pages are no
// labels. The count is therefore 2 during a slide and 0 after it.
QList<QLabel *> pictures(KWNavigationController &nav)
{
    return nav.view()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

// The names of the views in the stack's view.
QStringList shownViews(KWNavigationController &nav)
{
    // Lists all direct children, pictures included. Comparing the result with a single name thus
    // also proves that no picture was left behind.
    QStringList names;
    for (QWidget *child : nav.view()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        names.append(child->objectName());
    return names;
}

} // namespace

class TestKWNavigationController : public QObject
{
    Q_OBJECT

    QStringList m_calls;
    Recorder m_recorder;

private Q_SLOTS:
    // Runs before each test row, so a row starts with an empty list and never sees calls of the
    // one before.
    void init()
    {
        m_calls.clear();
        g_calls = &m_calls;
    }
    void cleanup() { g_calls = nullptr; }

    // Splits the expected calls into those made before the navigation call returns and those made
    // when the slide ends. Without animation the second part is empty.
    void callOrder_data()
    {
        QTest::addColumn<bool>("push");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<QStringList>("atOnce");
        QTest::addColumn<QStringList>("atTheEnd");
        QTest::newRow("push") << true << false
            << QStringList{"willShow B", "B willAppear", "A willDisappear", "didShow B", "B didAppear", "A didDisappear"}
            << QStringList{};
        QTest::newRow("animated push") << true << true
            << QStringList{"willShow B*", "B willAppear*", "A willDisappear*"}
            << QStringList{"didShow B*", "B didAppear*", "A didDisappear*"};
        QTest::newRow("pop") << false << false
            << QStringList{"willRemove B", "willShow A", "A willAppear", "B willDisappear", "didShow A",
                           "A didAppear", "B didDisappear", "didRemove B"}
            << QStringList{};
        // Without animation didRemove comes last, after the appearance calls. With animation it
        // comes at once, and didShow, didAppear and didDisappear wait for the end of the slide.
        QTest::newRow("animated pop: didRemove before didShow") << false << true
            << QStringList{"willRemove B*", "willShow A*", "A willAppear*", "B willDisappear*", "didRemove B*"}
            << QStringList{"didShow A*", "A didAppear*", "B didDisappear*"};
    }

    void callOrder()
    {
        QFETCH(bool, push);
        QFETCH(bool, animated);
        QFETCH(QStringList, atOnce);
        QFETCH(QStringList, atTheEnd);
        KWNavigationController nav(QRect(0, 0, 200, 100), std::make_shared<Page>("A"));
        nav.setDelegate(&m_recorder);
        auto b = std::make_shared<Page>("B");
        // A pop needs a second page to remove, so B is pushed first without animation. The clear()
        // after it drops the calls of this preparation and of the root's own appearance.
        if (!push)
            nav.pushViewController(b, false);
        m_calls.clear();

        if (push) {
            nav.pushViewController(b, animated);
            QCOMPARE(b->navigationController(), &nav);
        } else {
            // The stack hands back the popped controller and detaches it at once, even if the
            // slide is still running. The local pointer b keeps the page alive for these checks.
            QCOMPARE(nav.popViewControllerAnimated(animated), b);
            QCOMPARE(b->navigationController(), nullptr);
            QVERIFY(!nav.isPoping());
        }
        QCOMPARE(m_calls, atOnce);
        QCOMPARE(nav.isSliding(), animated);
        if (animated) {
            // One picture is for the page that leaves and one for the page that enters.
            QCOMPARE(pictures(nav).size(), 2);
            QSignalSpy finished(&nav, &KWNavigationController::transitionFinished);
            // wait() runs the event loop until the slide reports its end, for at most five
            // seconds. The spy can be made after the navigation because the slide can't end before
            // events are processed.
            QVERIFY(finished.wait(5000));
        }
        QCOMPARE(m_calls, atOnce + atTheEnd);
        QCOMPARE(shownViews(nav), QStringList{push ? "B" : "A"});
        QCOMPARE(nav.topViewController()->view()->geometry(), QRect(0, 0, 200, 100));
    }

    // A second navigation during a slide ends the first one first: its end calls come before
    // the second one's, and no picture of the first stays behind.
    void navigationDuringASlide_data()
    {
        QTest::addColumn<bool>("thenPop");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("shown");
        QTest::newRow("push during a push") << false
            << QStringList{"willShow B*", "B willAppear*", "A willDisappear*", "didShow B*", "B didAppear*",
                           "A didDisappear*", "willShow C*", "C willAppear*", "B willDisappear*", "didShow C*",
                           "C didAppear*", "B didDisappear*"}
            << "C";
        QTest::newRow("pop during a push") << true
            << QStringList{"willShow B*", "B willAppear*", "A willDisappear*", "didShow B*", "B didAppear*",
                           "A didDisappear*", "willRemove B*", "willShow A*", "A willAppear*", "B willDisappear*",
                           "didRemove B*", "didShow A*", "A didAppear*", "B didDisappear*"}
            << "A";
    }

    // Starts a second navigation while the first slide is still running, with no event processing
    // between them. The expected list therefore has B's didShow, didAppear and A's didDisappear
    // before the first call of the second navigation.
    void navigationDuringASlide()
    {
        QFETCH(bool, thenPop);
        QFETCH(QStringList, calls);
        QFETCH(QString, shown);
        KWNavigationController nav(QRect(0, 0, 200, 100), std::make_shared<Page>("A"));
        nav.setDelegate(&m_recorder);
        m_calls.clear();
        nav.pushViewController(std::make_shared<Page>("B"), true);
        if (thenPop)
            QVERIFY(nav.popViewControllerAnimated(true));
        else
            nav.pushViewController(std::make_shared<Page>("C"), true);
        QCOMPARE(pictures(nav).size(), 2);
        // Ends the second slide directly, without waiting for its animation.
        nav.finishSlide();
        QCOMPARE(m_calls, calls);
        QCOMPARE(shownViews(nav), QStringList{shown});
        QCOMPARE(nameOf(nav.topViewController()), shown);
        // The first slide's queued end finds nothing more to do.
        QCoreApplication::processEvents();
        QCOMPARE(m_calls, calls);
    }

    // Tells two kinds of refusal apart. An empty list means that there was nothing above the
    // target, while nullopt or null from a stack marked as popping means that the request was
    // turned down.
    void popsThatDoNothing()
    {
        KWNavigationController empty(QRect(0, 0, 50, 50));
        // A stack built without a root still has a top controller, and that last one can't be
        // popped.
        QVERIFY(empty.topViewController());
        QCOMPARE(empty.popViewControllerAnimated(false), nullptr);
        QCOMPARE(empty.popToRootViewControllerAnimated(false), std::optional(QList<KWViewControllerPtr>()));

        KWNavigationController nav(QRect(0, 0, 50, 50), std::make_shared<Page>("R"));
        auto a = std::make_shared<Page>("A");
        nav.pushViewController(a, false);
        nav.setDelegate(&m_recorder);
        m_calls.clear();
        // The target is already on top, so nothing has to go. A controller that isn't in the stack
        // gets the same empty list.
        QCOMPARE(nav.popToViewController(a.get(), false), std::optional(QList<KWViewControllerPtr>()));
        Page stranger("S");
        QCOMPARE(nav.popToViewController(&stranger, false), std::optional(QList<KWViewControllerPtr>()));
        // Set by hand to stand for a pop in progress; while it is true, all three kinds of pop are
        // refused.
        nav.setIsPoping(true);
        QCOMPARE(nav.popViewControllerAnimated(false), nullptr);
        QCOMPARE(nav.popToRootViewControllerAnimated(false), std::nullopt);
        QCOMPARE(nav.popToViewController(nav.viewControllers().first().get(), false), std::nullopt);
        // None of these calls may reach the delegate or a page, not even with a will... message.
        QVERIFY(m_calls.isEmpty());
    }

    void popToRootAndToAController_data()
    {
        QTest::addColumn<int>("target");   // -1: the root by popToRoot
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("left");
        QTest::newRow("to the root") << -1 << "A,B" << "R";
        QTest::newRow("to A") << 1 << "B" << "R,A";
    }

    // Starts from R, A, B. The answer lists the removed pages from the bottom up, "A,B" for the
    // root, and the order of those left doesn't change.
    void popToRootAndToAController()
    {
        QFETCH(int, target);
        QFETCH(QString, removed);
        QFETCH(QString, left);
        KWNavigationController nav(QRect(0, 0, 50, 50), std::make_shared<Page>("R"));
        auto a = std::make_shared<Page>("A");
        auto b = std::make_shared<Page>("B");
        nav.pushViewController(a, false);
        nav.pushViewController(b, false);
        const auto answer = target < 0 ? nav.popToRootViewControllerAnimated(false)
                                       : nav.popToViewController(nav.viewControllers().at(target).get(), false);
        QVERIFY(answer);
        QCOMPARE(namesOf(*answer), removed);
        QCOMPARE(namesOf(nav.viewControllers()), left);
        QCOMPARE(b->navigationController(), nullptr);
        // A loses its stack when it is removed but keeps it when it is the target; B is removed in
        // both rows.
        QCOMPARE(a->navigationController() == &nav, target >= 0);
        QCOMPARE(nav.viewControllers().first()->navigationController(), &nav);
    }

    // A replaced stack slides as a pop when its new top lay below the old top, else as a push.
    void replacedStackDirection_data()
    {
        QTest::addColumn<bool>("knownTarget");
        QTest::addColumn<int>("entryX");
        QTest::newRow("below the top: from the left") << true << -200;
        QTest::newRow("a new controller: from the right") << false << 200;
    }

    void replacedStackDirection()
    {
        QFETCH(bool, knownTarget);
        QFETCH(int, entryX);
        auto root = std::make_shared<Page>("R");
        KWNavigationController nav(QRect(0, 0, 200, 100), root);
        nav.pushViewController(std::make_shared<Page>("A"), false);
        // The root is already in the stack below A, so going to it counts as going back. A fresh
        // page N counts as going forward.
        const KWViewControllerPtr target = knownTarget ? root : std::make_shared<Page>("N");
        nav.setViewControllers({target}, true);
        const QList<QLabel *> shown = pictures(nav);
        QCOMPARE(shown.size(), 2);
        // Read before any event is processed, so the slide is still at its start: one full width
        // of 200 to the left or to the right of the visible area.
        QCOMPARE(shown.last()->geometry().x(), entryX);   // the entry picture lies above
        QCOMPARE(target->navigationController() == &nav, knownTarget);   // not attached by a replacement
        nav.finishSlide();
        QVERIFY(pictures(nav).isEmpty());
        QCOMPARE(nav.topViewController(), target.get());
    }

    // The view is shown first because Qt holds back the resize event of a hidden widget until it
    // is shown, and the page's view can follow only once the stack has been told.
    void topViewFollowsTheStackSize()
    {
        KWNavigationController nav(QRect(0, 0, 200, 100), std::make_shared<Page>("R"));
        nav.view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.view()));
        nav.view()->resize(300, 150);
        QCOMPARE(nav.topViewController()->view()->geometry(), QRect(0, 0, 300, 150));
    }

    void frameAccessors_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QPointF>("value");
        QTest::addColumn<QRect>("expected");
        // The setters move the view and keep its size, apart from setWidth. A right edge of 250
        // with a width of 100 gives x = 150, and a centre of (50, 50) with a size of 100 by 40
        // gives (0, 30).
        QTest::newRow("setRight") << QRect(0, 0, 100, 40) << "right" << QPointF(250, 0) << QRect(150, 0, 100, 40);
        QTest::newRow("setCenter") << QRect(7, 9, 100, 40) << "center" << QPointF(50, 50) << QRect(0, 30, 100, 40);
        // A bottom of 100 less the height of 40 gives y = 60. For centerY half the height is taken
        // off: 100 - 20 = 80. The unused coordinate of each value is 0.
        QTest::newRow("setBottom") << QRect(0, 0, 10, 40) << "bottom" << QPointF(0, 100) << QRect(0, 60, 10, 40);
        QTest::newRow("setCenterY") << QRect(5, 0, 10, 40) << "centerY" << QPointF(0, 100) << QRect(5, 80, 10, 40);
        QTest::newRow("setWidth") << QRect(5, 6, 10, 40) << "width" << QPointF(70, 0) << QRect(5, 6, 70, 40);
    }

    void frameAccessors()
    {
        QFETCH(QRect, frame);
        QFETCH(QString, operation);
        QFETCH(QPointF, value);
        QFETCH(QRect, expected);
        QWidget parent;
        // The view gets a parent so that its geometry is relative to that parent and no window
        // manager can change it.
        auto *view = new QWidget(&parent);
        view->setGeometry(frame);
        if (operation == "right")
            KWViewUtilities::setRight(view, value.x());
        else if (operation == "center")
            KWViewUtilities::setCenter(view, value);
        else if (operation == "bottom")
            KWViewUtilities::setBottom(view, value.y());
        else if (operation == "centerY")
            KWViewUtilities::setCenterY(view, value.y());
        else
            KWViewUtilities::setWidth(view, value.x());
        QCOMPARE(view->geometry(), expected);
    }

    void flattenedPicture()
    {
        QWidget empty;
        empty.resize(0, 0);
        // A view of size 0 by 0 gives a null picture, which callers have to expect.
        QVERIFY(KWViewUtilities::flattenWithSubviews(&empty).isNull());

        QWidget view;
        view.resize(30, 20);
        // Both widgets must fill their own background, since a plain child QWidget otherwise
        // paints nothing and the colours below wouldn't appear.
        view.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::blue);
        view.setPalette(palette);
        auto *child = new QWidget(&view);
        child->setGeometry(10, 5, 5, 5);
        child->setAutoFillBackground(true);
        palette.setColor(QPalette::Window, Qt::red);
        child->setPalette(palette);
        const QImage image = KWViewUtilities::flattenWithSubviews(&view).toImage();
        QCOMPARE(image.size(), QSize(30, 20));
        // The child covers x from 10 to 14 and y from 5 to 9. The point (2, 2) is outside it and
        // shows the parent, and (12, 7) is inside, so the child was painted on top at its own
        // position.
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::blue));
        QCOMPARE(QColor(image.pixel(12, 7)), QColor(Qt::red));
    }
};

// The generated .moc file below needs the complete class above it, so the order of these last
// lines matters.
QUORVA_TEST_MAIN(TestKWNavigationController)
#include "tst_KWNavigationController_widgets.moc"
