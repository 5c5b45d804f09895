// The main window as it looks on a real X server, read back from its pixels and saved for a look
// (QUORVA_SHELL_PNG_DIR): the sidebar over a store with projects, goals, contexts, a filter and
// due tasks (counts, a group open, a project selected, another row under the real pointer), the
// bars of two pages, and the dimming mask over the content.

#include "ShellTestFixture.h"

#include "KWMaskView.h"
#include "KWNavigationController.h"
#include "LeftMenuViewController.h"
#include "MainWindowController.h"
#include "QVKeys.h"
#include "QVLeftMenuItem.h"
#include "QVMainWindow.h"
#include "QVOutlineView.h"
#include "QVPropertyList.h"
#include "QVToolbarDelegate.h"

#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QtTest>

using namespace ShellTest;

namespace {
// A page that shows the bar items it is given, with a title.
class BarsPage : public KWViewController, public QVToolbarDelegate
{
public:
    // The title ends up in two places, the view's window title and the text handed to the toolbar,
    // so both show the same words. The lists are taken by value and moved in, so callers can pass
    // temporaries.
    BarsPage(const QString &title, QStringList bottom, QStringList top)
        : m_title(title), m_bottom(std::move(bottom)), m_top(std::move(top))
    {
        view()->setWindowTitle(title);
    }
    // Any bar identifier other than the top one gets the bottom list, so an unknown bar would show
    // the bottom items.
    QStringList toolbarAllowedItemIdentifiers(const QString &bar) override
    {
        return bar == QVToolbarIdentifierTop ? m_top : m_bottom;
    }
    // The field's identifier is ignored: whichever text field asks gets the page title.
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &) override
    {
        return QVAttributedString(m_title);
    }
    // Fixed numbers here and for the spent time keep the pictures the same from run to run.
    std::optional<qint64> toolbarValueOfEstimatedTimeView() override { return 125; }
    std::optional<qint64> toolbarValueOfSpentTimeView() override { return 40; }

private:
    QString m_title;
    QStringList m_bottom;
    QStringList m_top;
};

// Renders the whole window afresh on each call, so a colour read earlier has to be kept by the
// caller to be compared later. The point is in window coordinates and is used directly as an image
// pixel, which holds at a device pixel ratio of 1.
QColor pixelAt(QWidget *window, const QPoint &point)
{
    return window->grab().toImage().pixelColor(point);
}

// Compares channel by channel against 0xRRGGBB and ignores alpha. For 0x8BA8C2 the targets are
// 139, 168 and 194, so with the default tolerance red may lie from 133 to 145. The casts to int
// matter: subtracting an unsigned value would wrap instead of going negative.
bool near(const QColor &colour, quint32 rgb, int tolerance = 6)
{
    return qAbs(colour.red() - int((rgb >> 16) & 0xFF)) <= tolerance
           && qAbs(colour.green() - int((rgb >> 8) & 0xFF)) <= tolerance && qAbs(colour.blue() - int(rgb & 0xFF)) <= tolerance;
}
} // namespace

class TestMainWindowPictures : public QObject
{
    Q_OBJECT

private:
    // The middle of a sidebar row in the window's coordinates.
    static QPoint rowCentre(MainWindowController &controller, int row)
    {
        // visualRect answers in the viewport's coordinates, hence the mapping from the viewport
        // and not from the outline. The position is worked out on each call because opening a
        // group or scrolling moves the rows.
        QVOutlineView *outline = controller.leftMenuCtr()->outlineView();
        const QRect rect = outline->visualRect(outline->indexForRow(row));
        return outline->viewport()->mapTo(controller.mainWindow(), rect.center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuorvaTest::restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeScheduled,
                            QVBoxTypeSomeday, QVBoxTypeWaiting, QVBoxTypeCompleted, QVBoxTypeTrash}));
        QVERIFY(storeProject(QStringLiteral("Garden"), QVProjectStatusActive));
        QVERIFY(storeProject(QStringLiteral("Kitchen"), QVProjectStatusActive));
        QVERIFY(storeGoal(QStringLiteral("Run a marathon"), 0));
        QVERIFY(storeContext(QStringLiteral("Office")));
        QVERIFY(storeFilter(QStringLiteral("Urgent")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(storeTask(QStringLiteral("Inbox %1").arg(i), QVTaskAttributeInbox));
        // Today: one overdue of two.
        QVERIFY(storeTask(QStringLiteral("Late"), QVTaskAttributePlan, [](Task &task) {
            // Starting today while ending yesterday is what makes this task overdue; the next one
            // has the same start and no end set.
            task.setStoredStartAt(QVDate::today());
            task.setEndAt(QVDate::daySinceToday(-1));
        }));
        QVERIFY(storeTask(QStringLiteral("Now"), QVTaskAttributePlan,
                          [](Task &task) { task.setStoredStartAt(QVDate::today()); }));
        // Comes after the last store call, so that the shared data is read from the finished
        // database.
        QVGlobalData::sharedInstance().reloadData();
        // No setup window over the pictures.
        if (const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings))
            settings->setBool(true, QVKeyPlanReviewSettingAlertDone);
    }

    void cleanupTestCase() { UnInitQuorvaLog(); }

    // The steps build on each other in one window: the selection opens a group, the pages are
    // pushed over what presenting showed, and the mask is measured over the last page. Moving a
    // step changes the later pictures and samples.
    void sidebarBarsAndMask()
    {
        MainWindowController controller;
        QVMainWindow *window = controller.mainWindow();
        window->resize(1000, 660);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Presenting fills the sidebar and selects Today.
        controller.mainWindowDidPresent();
        QVERIFY(controller.leftMenuCtr()->outlineView()->numberOfRows() > 10);
        QVOutlineView *outline = controller.leftMenuCtr()->outlineView();

        // A project picked: its group opens and its row is drawn selected.
        const ProjectPtr garden = QVDatabase::current()->dbProject().findByName(QStringLiteral("Garden")).value(0);
        // On an empty result value(0) gives a null pointer, so a missing project stops the test
        // here.
        QVERIFY(garden);
        controller.leftMenuCtr()->selectMenuForItem(garden);
        const int gardenRow = outline->rowForIndex(outline->currentIndex());
        // Read after the selection, since opening the group changes the row numbers below it. The
        // check also rejects -1, the usual answer for no row.
        QVERIFY(gardenRow > 0);
        // Polled because the repaint may come later through the event loop. The sample lies 60
        // pixels right of the row's centre and must hit plain background, as a pixel of text would
        // not match.
        QTRY_VERIFY(near(pixelAt(window, rowCentre(controller, gardenRow) + QPoint(60, 0)), 0x8BA8C2));

        // The real pointer over Next: its row is shaded, a plain row is not.
        const int nextRow = 5;
        QCursor::setPos(window->mapToGlobal(rowCentre(controller, nextRow) + QPoint(50, 0)));
        // The move comes back as an event from the X server, so the row is waited for before its
        // colour is read.
        QTRY_COMPARE(outline->hoveredRow(), nextRow);
        const QColor hovered = pixelAt(window, rowCentre(controller, nextRow) + QPoint(60, 0));
        const QColor plain = pixelAt(window, rowCentre(controller, nextRow + 1) + QPoint(60, 0));
        // Both samples use the same offset in neighbouring rows, so the shading is tested as a
        // difference and not as an exact colour.
        QVERIFY2(hovered.lightness() < plain.lightness(), qPrintable(hovered.name() + plain.name()));
        QVERIFY(grabToPng(window, QStringLiteral("main-window-sidebar")));

        // Two pages, each with its own bars.
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        stack->pushViewController(
            std::make_shared<BarsPage>(QStringLiteral("Garden"),
                                       QStringList{QVToolbarItemIdentifierNew, QVToolbarItemIdentifierAdd,
                                                   QVToolbarItemIdentifierSetToday, QVToolbarItemIdentifierSetNow,
                                                   QVToolbarItemIdentifierEdit, QVToolbarItemidentifierOneAllView,
                                                   QVToolbarItemidentifierShowOne, QVToolbarItemidentifierShowAll,
                                                   QVToolbarItemIdentifierTrash, QVToolbarItemIdentifierTagFilter,
                                                   QVToolbarItemIdentifierGroupby},
                                       QStringList{QVToolbarItemIdentifierTitleLabel}),
            false);
        QTRY_VERIFY(controller.toolbarItem(QVToolbarItemIdentifierNew)->isVisible());
        QVERIFY(grabToPng(window, QStringLiteral("main-window-list-bars")));
        stack->pushViewController(
            std::make_shared<BarsPage>(QStringLiteral("Water the roses"),
                                       QStringList{QVToolbarItemIdentifierNew, QVToolbarItemIdentifierEstimatedTime,
                                                   QVToolbarItemIdentifierTrash, QVToolbarItemidentifierSeplineTashProcessNext,
                                                   QVToolbarItemidentifierProcessNext},
                                       QStringList{QVToolbarItemIdentifierPathbar}),
            false);
        QTRY_VERIFY(controller.toolbarItem(QVToolbarItemIdentifierEstimatedTime)->isVisible());
        // Edit belongs to the first page's list and not to the second's, so this shows that the
        // bar's items were replaced, not added to. The wait above lets the change happen first.
        QVERIFY(!controller.toolbarItem(QVToolbarItemIdentifierEdit)->isVisible());
        QVERIFY(grabToPng(window, QStringLiteral("main-window-pane-bars")));

        // The mask: the content dims to a tenth of black and takes the clicks.
        const QPoint content = controller.itemListPanel()->mapTo(window, controller.itemListPanel()->rect().center());
        // Taken before the mask appears, as the reference for the dimmed value.
        const int before = pixelAt(window, content).lightness();
        controller.showMaskView();
        QVERIFY(controller.maskView());
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(controller.maskView()->graphicsEffect());
        QVERIFY(effect);
        // The opacity has to settle before the next sample, or the content would be measured half
        // dimmed.
        QTRY_VERIFY(qAbs(effect->opacity() - 0.1) < 0.001);
        const int dimmed = pixelAt(window, content).lightness();
        // A tenth of black takes about a tenth off the lightness: 240 becomes about 216, a drop of
        // 24 and well within 40. The content must not be black already, or nothing could get
        // darker.
        QVERIFY2(dimmed < before && dimmed > before - 40, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(dimmed)));
        QVERIFY(grabToPng(window, QStringLiteral("main-window-mask")));
        controller.hideMaskView();
        // Checked without waiting, so hideMaskView has to give up the mask before it returns.
        QVERIFY(!controller.maskView());
        window->close();
    }
};

QUORVA_TEST_MAIN(TestMainWindowPictures)
#include "tst_MainWindowPictures_x11.moc"
