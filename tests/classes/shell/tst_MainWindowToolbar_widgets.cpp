// The main window's bars driven by the page on top of its stack: which items show, their state,
// where the tag filter, Trash and the separator go, the time inputs, and the clicks and time edits
// that reach the page. Small fake pages are pushed on the real main window's stack.

#include "ShellTestFixture.h"

#include "KWCellButton.h"
#include "KWImage.h"
#include "KWNavigationController.h"
#include "KWView.h"
#include "MainWindowController.h"
#include "QVBarLayout.h"
#include "QVEstimatedTimeView.h"
#include "QVMainWindow.h"
#include "QVPathBar.h"
#include "QVToolbarDelegate.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>

using namespace ShellTest;

namespace {
// A page that answers the toolbar questions from its fields; none for an unset one.
class FakePage : public KWViewController, public QVToolbarDelegate
{
public:
    // The title goes only to the view's window title. The parameter hides the field of the same
    // name here, so `title` stays unset and the page gives no text for the title label until a
    // test sets that field.
    explicit FakePage(const QString &title = QString()) { view()->setWindowTitle(title); }

    QStringList bottom;
    QStringList top;
    // The three maps are keyed by item identifier. A missing key means that the page gives no
    // answer for that button, which differs from a stored 0 or false.
    QHash<QString, int> states;
    QHash<QString, bool> enabled;
    QHash<QString, double> alphas;
    // One answer serves whichever field is asked about, and the same goes for `title` below. A
    // test can therefore not give two fields different answers on one page.
    std::optional<bool> needRefresh;
    std::optional<QVAttributedString> title;
    std::optional<qint64> estimated;
    std::optional<qint64> spent;
    // This set is only what the page claims to answer. The click and time overrides below record a
    // call whether or not its action is in here, so an unwanted call from the controller shows up
    // in `heard` instead of being swallowed.
    QSet<QVToolbarAction> answers;
    // What the page heard, in order.
    QStringList heard;
    // Called as the page hears a click (to look at the bars at that moment).
    std::function<void()> onClick;

    QStringList toolbarAllowedItemIdentifiers(const QString &bar) override
    {
        // An identifier other than the top bar's gets the bottom list.
        return bar == QVToolbarIdentifierTop ? top : bottom;
    }
    std::optional<int> toolbarStateOfButton(const QString &id) override
    {
        // The lookup has to come first, because `value()` on a missing key gives 0, and that would
        // read as a real answer of "off". The same holds for false and 0.0 in the next two
        // methods.
        return states.contains(id) ? std::optional<int>(states.value(id)) : std::nullopt;
    }
    std::optional<bool> toolbarEnabledOfButton(const QString &id) override
    {
        return enabled.contains(id) ? std::optional<bool>(enabled.value(id)) : std::nullopt;
    }
    std::optional<double> toolbarAlphaOfButton(const QString &id) override
    {
        return alphas.contains(id) ? std::optional<double>(alphas.value(id)) : std::nullopt;
    }
    std::optional<bool> toolbarNeedRefreshField(const QString &) override { return needRefresh; }
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &) override { return title; }
    std::optional<qint64> toolbarValueOfEstimatedTimeView() override { return estimated; }
    std::optional<qint64> toolbarValueOfSpentTimeView() override { return spent; }
    bool toolbarAnswers(QVToolbarAction action) const override { return answers.contains(action); }

    // Each click override ends here and leaves one entry made of a word and the sender's object
    // name, such as "trash btnTrash". The entry is stored before `onClick` runs, and `onClick`
    // runs inside the button's own click, so it sees the bars exactly as they are when the page is
    // told. An empty `std::function` would throw if called, hence the check.
    void click(const QString &what, QWidget *sender)
    {
        heard << what + QStringLiteral(" ") + sender->objectName();
        if (onClick)
            onClick();
    }
    void toolbarDidClickTodayButton(QWidget *s) override { click(QStringLiteral("today"), s); }
    void toolbarDidClickQuorvaNowButton(QWidget *s) override { click(QStringLiteral("now"), s); }
    void toolbarDidClickTrashButton(QWidget *s) override { click(QStringLiteral("trash"), s); }
    void toolbarDidClickEditButton(QWidget *s) override { click(QStringLiteral("edit"), s); }
    void toolbarDidClickNewButton(QWidget *s) override { click(QStringLiteral("new"), s); }
    void toolbarDidClickAddButton(QWidget *s) override { click(QStringLiteral("add"), s); }
    void toolbarDidClickGroupButton(QWidget *s) override { click(QStringLiteral("group"), s); }
    void toolbarDidClickTagFilterButton(QWidget *s) override { click(QStringLiteral("tagfilter"), s); }
    void toolbarDidClickProcessButton(QWidget *s) override { click(QStringLiteral("process"), s); }
    void toolbarDidClickProcessNextButton(QWidget *s) override { click(QStringLiteral("processnext"), s); }
    void toolbarDidClickSendButton(QWidget *s) override { click(QStringLiteral("send"), s); }
    void toolbarDidClickShowOneButton(QWidget *s) override { click(QStringLiteral("showone"), s); }
    void toolbarDidClickShowAllButton(QWidget *s) override { click(QStringLiteral("showall"), s); }
    // Hours and minutes are written without padding, so five minutes past three reads "3:5". The
    // view that was edited is not recorded. The words "changed" and "save" tell the two kinds of
    // call apart.
    void toolbarEstimatedTimeChangedHourTo(QVEstimatedTimeView *, qint64 h, qint64 m) override
    {
        heard << QStringLiteral("estimated changed %1:%2").arg(h).arg(m);
    }
    void toolbarSpentTimeChangedHourTo(QVEstimatedTimeView *, qint64 h, qint64 m) override
    {
        heard << QStringLiteral("spent changed %1:%2").arg(h).arg(m);
    }
    void toolbarEstimatedTimeSaveWithHour(QVEstimatedTimeView *, qint64 h, qint64 m) override
    {
        heard << QStringLiteral("estimated save %1:%2").arg(h).arg(m);
    }
    void toolbarSpentTimeSaveWithHour(QVEstimatedTimeView *, qint64 h, qint64 m) override
    {
        heard << QStringLiteral("spent save %1:%2").arg(h).arg(m);
    }
};

// A page without the toolbar interface.
class PlainPage : public KWViewController
{
};

// The order of this list matters, because `shownItems` reports in it and the tests compare whole
// lists. An item added here must also have a view in the controller and start hidden, or
// `tableAndFirstLook` fails.
const QStringList &allItems()
{
    static const QStringList items = {
        QVToolbarItemIdentifierNew, QVToolbarItemIdentifierAdd, QVToolbarItemIdentifierEdit,
        QVToolbarItemIdentifierSetNow, QVToolbarItemIdentifierSetToday, QVToolbarItemIdentifierTagFilter,
        QVToolbarItemIdentifierGroupby, QVToolbarItemIdentifierProcess, QVToolbarItemIdentifierTrash,
        QVToolbarItemIdentifierSend, QVToolbarItemidentifierProcessNext, QVToolbarItemidentifierSeplineTashProcessNext,
        QVToolbarItemidentifierShowOne, QVToolbarItemidentifierShowAll, QVToolbarItemidentifierOneAllView,
        QVToolbarItemIdentifierSpentTime, QVToolbarItemIdentifierEstimatedTime, QVToolbarItemIdentifierTitleLabel,
        QVToolbarItemIdentifierPathbar,
    };
    return items;
}

// The 13 of the 19 items that can be clicked. The separator, the one/all view, the two time
// groups, the title label and the path bar are left out, as tests cast what they find through this
// list to `QAbstractButton` and use the result unchecked.
const QStringList &buttonItems()
{
    static const QStringList items = {
        QVToolbarItemIdentifierNew, QVToolbarItemIdentifierAdd, QVToolbarItemIdentifierEdit,
        QVToolbarItemIdentifierSetNow, QVToolbarItemIdentifierSetToday, QVToolbarItemIdentifierTagFilter,
        QVToolbarItemIdentifierGroupby, QVToolbarItemIdentifierProcess, QVToolbarItemIdentifierTrash,
        QVToolbarItemIdentifierSend, QVToolbarItemidentifierProcessNext, QVToolbarItemidentifierShowOne,
        QVToolbarItemidentifierShowAll,
    };
    return items;
}

// The page is handed out as a shared pointer so that a test can go on setting fields before the
// push and reading `heard` after it. What is not passed stays unset, so the page answers no click
// and gives no states, times or label text.
std::shared_ptr<FakePage> page(const QStringList &bottom, const QStringList &top = {}, const QString &title = {})
{
    auto made = std::make_shared<FakePage>(title);
    made->bottom = bottom;
    made->top = top;
    return made;
}

// Gives the shown items in the order of `allItems`, not in the order the page listed them.
QStringList shownItems(const MainWindowController &controller)
{
    QStringList shown;
    for (const QString &id : allItems()) {
        // `isHidden` tells whether the item itself was hidden. `isVisible` would be false for
        // every item as long as the main window has not been shown, and most tests here never show
        // it.
        if (!controller.toolbarItem(id)->isHidden())
            shown << id;
    }
    return shown;
}

// The geometry is relative to the item's parent widget, so the numbers can be set against the
// width of the bar only for items that lie directly in it.
QRect frameOf(const MainWindowController &controller, const QString &id)
{
    return controller.toolbarItem(id)->geometry();
}

bool sameImage(const QPixmap &shown, const QString &name)
{
    // Two null images compare equal, so without the first check a picture that failed to load on
    // both sides would pass as a match. The images are compared by content, since two pixmaps of
    // the same picture need not share their data.
    return !shown.isNull() && shown.toImage() == KWImage::imageNamed(name).toImage();
}

// The window shown at `width` with its layout settled.
bool showAtWidth(MainWindowController &controller, int width)
{
    // The resize comes before the show, so the window is first exposed at the wanted size. The
    // height is the same for all tests, as they vary only the width.
    controller.mainWindow()->resize(width, 660);
    controller.mainWindow()->show();
    if (!QTest::qWaitForWindowExposed(controller.mainWindow()))
        return false;
    // The bar may get its width only after events have run, so this waits for it instead of
    // checking once. If the bar never reaches the width, the wait runs out and the result is
    // false, so callers must wrap the call in `QVERIFY`.
    return QTest::qWaitFor([&] { return controller.btmToolBar()->width() == width; });
}
} // namespace

// Each test function builds its own controller, and the functions with a `_data` partner are run
// once per row, so no bar state passes from one case to the next. Pages are pushed without
// animation and the bars are checked straight after the push, which needs the refresh to happen
// within the push itself.
class TestMainWindowToolbar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The table holds its 19 items; until a page shows, the created items are visible and the
    // title label hidden.
    void tableAndFirstLook()
    {
        // Nothing is pushed in this test: it looks at the controller as built, where each listed
        // item must exist and be hidden.
        MainWindowController controller;
        for (const QString &id : allItems())
            QVERIFY2(controller.toolbarItem(id), qPrintable(id));
        // An identifier constant may exist without a view in the main window, and the lookup then
        // gives null. `identifierWithoutViewIgnored` lists this same identifier on a page.
        QVERIFY(!controller.toolbarItem(QVToolbarItemIdentifierDone));
        // Nothing shows before a page answers: built visible, the items would overlap.
        for (const QString &id : allItems())
            QVERIFY2(controller.toolbarItem(id)->isHidden(), qPrintable(id));
        // The constants hold their own names.
        QCOMPARE(QVToolbarItemidentifierSeplineTashProcessNext, QStringLiteral("QVToolbarItemidentifierSeplineTashProcessNext"));
        QCOMPARE(QVToolbarIdentifierBottom, QStringLiteral("QVToolbarIdentifierBottom"));
    }

    // A page without the interface leaves the previous page's items; empty lists hide them all.
    void noAnswerKeepsItemsEmptyAnswerHidesThem()
    {
        MainWindowController controller;
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        stack->pushViewController(page({QVToolbarItemIdentifierSend, QVToolbarItemIdentifierTrash},
                                       {QVToolbarItemIdentifierPathbar}),
                                  false);
        // The page listed Send before Trash. The expected list has Trash first because
        // `shownItems` follows the order of `allItems`.
        const QStringList first = {QVToolbarItemIdentifierTrash, QVToolbarItemIdentifierSend,
                                   QVToolbarItemIdentifierPathbar};
        QCOMPARE(shownItems(controller), first);

        stack->pushViewController(std::make_shared<PlainPage>(), false);
        QCOMPARE(shownItems(controller), first);

        // Two empty lists are an answer, unlike the missing interface of the page before. This
        // push also proves that the items kept so far can still be hidden.
        stack->pushViewController(page({}, {}), false);
        QCOMPARE(shownItems(controller), QStringList());
    }

    // A page push, and a pop back to a page, redraw the bars for the page shown.
    void pushAndPopRefreshTheBars()
    {
        MainWindowController controller;
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        stack->pushViewController(page({QVToolbarItemIdentifierSend}), false);
        QCOMPARE(shownItems(controller), QStringList{QVToolbarItemIdentifierSend});
        stack->pushViewController(page({QVToolbarItemIdentifierProcess}), false);
        QCOMPARE(shownItems(controller), QStringList{QVToolbarItemIdentifierProcess});
        // The pop is checked for its result as well, so that a refused pop is reported here and
        // not as a wrong list of items on the next line.
        QVERIFY(stack->popViewControllerAnimated(false));
        QCOMPARE(shownItems(controller), QStringList{QVToolbarItemIdentifierSend});
    }

    // A button the page says nothing about is on, enabled and opaque, also after a page that set
    // it otherwise.
    void buttonDefaults()
    {
        MainWindowController controller;
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        // The first page sets each button to the opposite of the defaults. Without it, the checks
        // on the second page would pass even if a refresh never reset anything, because the
        // buttons might simply still be as built.
        auto styled = page(buttonItems());
        for (const QString &id : buttonItems()) {
            styled->states.insert(id, 0);
            styled->enabled.insert(id, false);
            styled->alphas.insert(id, 0.5);
        }
        stack->pushViewController(styled, false);
        for (const QString &id : buttonItems()) {
            QWidget *button = controller.toolbarItem(id);
            QCOMPARE(MainWindowController::toolbarStateOfButton(button), 0);
            QVERIFY(!button->isEnabled());
            // A page's alpha is applied as an opacity effect on the button, so the test reads it
            // from there. The value 0.5 can be compared exactly, as it has an exact binary form.
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button->graphicsEffect());
            QVERIFY(effect);
            QCOMPARE(effect->opacity(), 0.5);
        }
        stack->pushViewController(page(buttonItems()), false);
        for (const QString &id : buttonItems()) {
            QWidget *button = controller.toolbarItem(id);
            QVERIFY2(!button->isHidden(), qPrintable(id));
            QCOMPARE(MainWindowController::toolbarStateOfButton(button), 1);
            QVERIFY(button->isEnabled());
            // Being opaque again means that the effect is gone, not that one with opacity 1
            // remains.
            QVERIFY(!button->graphicsEffect());
        }
        // The on/off buttons show their state as checked.
        QVERIFY(qobject_cast<QAbstractButton *>(controller.toolbarItem(QVToolbarItemIdentifierSetToday))->isChecked());
    }

    // Identifiers the main window has no view for are passed over.
    void identifierWithoutViewIgnored()
    {
        MainWindowController controller;
        // Send stands between identifiers without a view, so it is shown only if the loop goes on
        // after an unknown one. The title label does have a view, but the page gives no text for
        // it, so it stays hidden and Send is the only item left.
        controller.rightViewNavigationCtrl()->pushViewController(
            page({QVToolbarItemIdentifierDone, QStringLiteral("nothing"), QVToolbarItemIdentifierSend,
                  QVToolbarItemIdentifierBottomBarNextButton},
                 {QVToolbarItemIdentifierSubTitleLabel, QVToolbarItemIdentifierTitleLabel}),
            false);
        QCOMPARE(shownItems(controller), QStringList{QVToolbarItemIdentifierSend});
    }

    // The title label: the page's text; none hides it; a page that wants the field left alone
    // keeps the last text, and nothing after it on that bar is shown.
    void titleLabelAndEarlyEnd_data()
    {
        // The column has three cases, since a page that gives no answer is not the same as one
        // that says no. The rows show that no answer works like yes.
        QTest::addColumn<std::optional<bool>>("needRefresh");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<bool>("labelShown");
        QTest::addColumn<QString>("labelText");
        QTest::addColumn<bool>("pathbarShown");
        QTest::newRow("not answered, text") << std::optional<bool>() << true << true << "Next" << true;
        QTest::newRow("yes, text") << std::optional<bool>(true) << true << true << "Next" << true;
        // The label is hidden but its text is not cleared, so it still holds the first page's
        // "Inbox". The path bar is shown, because a missing text does not end the arranging of the
        // bar.
        QTest::newRow("not answered, no text") << std::optional<bool>() << false << false << "Inbox" << true;
        // The page does offer "Next" here, yet the label must go on showing "Inbox": the offered
        // text is not taken. The path bar comes after the label in the page's list, so it is the
        // item that the early end leaves out.
        QTest::newRow("no: old text, early end") << std::optional<bool>(false) << true << true << "Inbox" << false;
    }

    void titleLabelAndEarlyEnd()
    {
        QFETCH(std::optional<bool>, needRefresh);
        QFETCH(bool, hasText);
        QFETCH(bool, labelShown);
        QFETCH(QString, labelText);
        QFETCH(bool, pathbarShown);
        MainWindowController controller;
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        // This page gives the label a known old text. With it, the rows can tell a text that was
        // kept from one that was replaced.
        auto first = page({}, {QVToolbarItemIdentifierTitleLabel});
        first->title = QVAttributedString(QStringLiteral("Inbox"));
        stack->pushViewController(first, false);
        // Only the presence of the text is checked, so any formatting that the label wraps around
        // it does not matter.
        QVERIFY(controller.titleLabel()->text().contains(QStringLiteral("Inbox")));

        // The label must come before the path bar in the top list, or the early end would have
        // nothing left to cut off.
        auto second = page({QVToolbarItemIdentifierSend}, {QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar});
        second->needRefresh = needRefresh;
        if (hasText)
            second->title = QVAttributedString(QStringLiteral("Next"));
        stack->pushViewController(second, false);
        QCOMPARE(!controller.titleLabel()->isHidden(), labelShown);
        QVERIFY2(controller.titleLabel()->text().contains(labelText), qPrintable(controller.titleLabel()->text()));
        QCOMPARE(!controller.pathbar()->isHidden(), pathbarShown);
        // The bottom bar was arranged before the early end.
        QVERIFY(!controller.toolbarItem(QVToolbarItemIdentifierSend)->isHidden());
    }

    // Without group-by the tag filter takes group-by's place; with it, each keeps its own, also
    // at another window width.
    void tagFilterPlacement_data()
    {
        QTest::addColumn<bool>("withGroupby");
        QTest::addColumn<int>("width");
        QTest::newRow("with group-by") << true << 1000;
        QTest::newRow("without group-by") << false << 1000;
        QTest::newRow("with group-by, wider") << true << 1240;
        QTest::newRow("without group-by, narrower") << false << 820;
    }

    void tagFilterPlacement()
    {
        QFETCH(bool, withGroupby);
        QFETCH(int, width);
        MainWindowController controller;
        // The width and both frames are taken before the window is shown and before any page is
        // pushed. They are the reference for all later positions, so this must stay ahead of
        // `showAtWidth` and the first push.
        const int builtWidth = controller.btmToolBar()->width();
        const QRect groupBy = frameOf(controller, QVToolbarItemIdentifierGroupby);
        const QRect filter = frameOf(controller, QVToolbarItemIdentifierTagFilter);
        // Despite its name, the value is the distance from the filter's right edge to the right
        // edge of the bar, not an x position. It is rounded because frames hold whole pixels.
        QCOMPARE(builtWidth - (filter.x() + filter.width()), qRound(controller.tagFilterRightOriginalX()));
        QVERIFY(filter.right() < groupBy.left());
        QVERIFY(showAtWidth(controller, width));
        // Both buttons hang on the right edge, so a change in width moves them by the same amount.
        // If the bar were built 1000 wide, a width of 820 would give a shift of -180, and 1240 one
        // of 240.
        const int shift = width - builtWidth;

        QStringList items = {QVToolbarItemIdentifierTagFilter};
        if (withGroupby)
            items << QVToolbarItemIdentifierGroupby;
        controller.rightViewNavigationCtrl()->pushViewController(page(items), false);
        // Group-by must be in its own place even when the page does not list it, since the filter
        // borrows that place and the next page needs group-by there again.
        QCOMPARE(frameOf(controller, QVToolbarItemIdentifierGroupby), groupBy.translated(shift, 0));
        // The filter takes over the whole frame of group-by, its size as well as its position.
        QCOMPARE(frameOf(controller, QVToolbarItemIdentifierTagFilter),
                 withGroupby ? filter.translated(shift, 0) : groupBy.translated(shift, 0));
        // The next page with both puts the filter back.
        controller.rightViewNavigationCtrl()->pushViewController(
            page({QVToolbarItemIdentifierGroupby, QVToolbarItemIdentifierTagFilter}), false);
        // This matters most in the rows without group-by: the filter has just been moved, and must
        // return to its own distance from the edge, not stay where the last page left it.
        QCOMPARE(frameOf(controller, QVToolbarItemIdentifierTagFilter), filter.translated(shift, 0));

        // Resized after the refresh: both keep their distance to the right edge, the time groups
        // and the title label stay centred.
        QVERIFY(showAtWidth(controller, width + 150));
        QCOMPARE(frameOf(controller, QVToolbarItemIdentifierTagFilter), filter.translated(shift + 150, 0));
        QCOMPARE(frameOf(controller, QVToolbarItemIdentifierGroupby), groupBy.translated(shift + 150, 0));
        for (const QString &id : {QVToolbarItemIdentifierEstimatedTime, QVToolbarItemIdentifierSpentTime,
                                  QVToolbarItemidentifierOneAllView}) {
            // `QRect::center` works with whole numbers and with a right edge of x + width - 1, so
            // an exactly centred group can be one pixel off. For the 1000 rows the bar is now 1150
            // wide and its middle is 575.
            const QRect group = frameOf(controller, id);
            QVERIFY2(qAbs(group.center().x() - (width + 150) / 2) <= 1, qPrintable(id));
        }
        const QRect title = controller.titleLabel()->geometry();
        QVERIFY(qAbs(title.center().x() - controller.topBtmView()->width() / 2) <= 1);
        // The view that holds the title label starts at x 179 and takes the rest of the width. At
        // 1150 that makes 971, so the label is centred in this part and not in the whole window.
        QCOMPARE(controller.topBtmView()->geometry(), QRect(179, 9, width + 150 - 179, 22));
    }

    // Process next at the right end; with it and the separator, the separator 20 points left of
    // Process next and Trash 16 points left of the separator; without the separator Trash keeps
    // its own distance to the right edge.
    void trashSeparatorPlacement_data()
    {
        QTest::addColumn<bool>("withSeparator");
        QTest::addColumn<int>("width");
        QTest::newRow("separator") << true << 1000;
        QTest::newRow("separator, wider") << true << 1300;
        QTest::newRow("no separator") << false << 1000;
        QTest::newRow("no separator, narrower") << false << 760;
    }

    void trashSeparatorPlacement()
    {
        QFETCH(bool, withSeparator);
        QFETCH(int, width);
        MainWindowController controller;
        // The window gets its width before the push, so the page's items are placed for the width
        // under test and not for the one the bar was built with.
        QVERIFY(showAtWidth(controller, width));
        QStringList items = {QVToolbarItemIdentifierTrash, QVToolbarItemidentifierProcessNext};
        // Index 1 puts the separator between Trash and Process next, which gives the list the same
        // order as the bar has from left to right.
        if (withSeparator)
            items.insert(1, QVToolbarItemidentifierSeplineTashProcessNext);
        controller.rightViewNavigationCtrl()->pushViewController(page(items), false);

        const QRect next = frameOf(controller, QVToolbarItemidentifierProcessNext);
        const QRect trash = frameOf(controller, QVToolbarItemIdentifierTrash);
        // The right edge is written as x + width, because `QRect::right` gives one less. In a bar
        // 1000 wide Process next ends at 990. If it were 100 wide it would start at 890, the
        // separator would fill 868 to 870, and Trash would end at 852.
        QCOMPARE(next.x() + next.width(), width - 10);
        QCOMPARE(next.y(), qRound((MainWindowController::bottomBarHeight - next.height()) / 2.0));
        if (withSeparator) {
            const QRect separator = frameOf(controller, QVToolbarItemidentifierSeplineTashProcessNext);
            QCOMPARE(separator.size(), QSize(2, 26));
            QCOMPARE(separator.x() + separator.width(), next.x() - 20);
            QCOMPARE(trash.x() + trash.width(), separator.x() - 16);
        } else {
            // Here Trash is measured from the edge of the bar and not from Process next, so its
            // place does not depend on how wide that button is.
            QCOMPARE(trash.x() + trash.width(), width - qRound(controller.trashButtonRightOriginalX()));
            QVERIFY(controller.toolbarItem(QVToolbarItemidentifierSeplineTashProcessNext)->isHidden());
        }
    }

    // The tag filter shows its active image only for the mixed state.
    void tagFilterImageByState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("imageName");
        QTest::newRow("mixed") << -1 << "btn-btmbar-tagfilter-on";
        QTest::newRow("off") << 0 << "btn-btmbar-tagfilter-ori";
        QTest::newRow("on") << 1 << "btn-btmbar-tagfilter-ori";
    }

    void tagFilterImageByState()
    {
        QFETCH(int, state);
        QFETCH(QString, imageName);
        MainWindowController controller;
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        // The first page always leaves the active image on the button. The rows for 0 and 1
        // therefore prove that the normal image is put back, not just that it was never replaced.
        auto active = page({QVToolbarItemIdentifierTagFilter});
        active->states.insert(QVToolbarItemIdentifierTagFilter, -1);
        stack->pushViewController(active, false);
        auto shown = page({QVToolbarItemIdentifierTagFilter});
        shown->states.insert(QVToolbarItemIdentifierTagFilter, state);
        stack->pushViewController(shown, false);
        auto *filter = qobject_cast<KWCellButton *>(controller.toolbarItem(QVToolbarItemIdentifierTagFilter));
        QVERIFY(filter);
        QVERIFY(sameImage(filter->cell()->image(), imageName));
        // The pressed image is the same in all three rows, so only the normal image may follow the
        // state.
        QVERIFY(sameImage(filter->cell()->alternateImage(), QStringLiteral("btn-btmbar-tagfilter-sel")));
        // The button must report the state exactly as the page gave it, with -1 for mixed, even
        // though 0 and 1 look alike on this button.
        QCOMPARE(MainWindowController::toolbarStateOfButton(filter), state);
    }

    // Minutes shown as hours and minutes; the spent group's grey estimate shows the estimate.
    // A value beyond an input's range shows its greatest value rather than the previous page's.
    void timeValues_data()
    {
        QTest::addColumn<std::optional<qint64>>("estimated");
        QTest::addColumn<std::optional<qint64>>("spent");
        QTest::addColumn<QList<int>>("shown");   // estimated h, m; spent h, m; grey estimate h, m
        // 125 minutes are 2 hours and 5 minutes. The last pair comes from the estimate, although
        // that input lies in the spent group.
        QTest::newRow("125 minutes") << std::optional<qint64>(125) << std::optional<qint64>(125)
                                     << QList<int>{2, 5, 2, 5, 2, 5};
        QTest::newRow("not answered") << std::optional<qint64>() << std::optional<qint64>()
                                      << QList<int>{0, 0, 0, 0, 0, 0};
        // The greatest values that still fit: 8 * 60 + 59 = 539 for an estimate and 99 * 60 + 59 =
        // 5999 for spent time.
        QTest::newRow("8:59 and 99:59 exactly") << std::optional<qint64>(539) << std::optional<qint64>(5999)
                                                << QList<int>{8, 59, 99, 59, 8, 59};
        // 600 minutes are 10:00 and 7000 are 116:40. Both parts go to their greatest value, so
        // 10:00 becomes 8:59 and not 8:00.
        QTest::newRow("beyond the ranges") << std::optional<qint64>(600) << std::optional<qint64>(7000)
                                           << QList<int>{8, 59, 99, 59, 8, 59};
        // A negative time shows as 0:00, and its minutes are not shown as a remainder either: -61
        // must not leave a 1 behind.
        QTest::newRow("negative") << std::optional<qint64>(-5) << std::optional<qint64>(-61)
                                  << QList<int>{0, 0, 0, 0, 0, 0};
    }

    void timeValues()
    {
        QFETCH(std::optional<qint64>, estimated);
        QFETCH(std::optional<qint64>, spent);
        QFETCH(QList<int>, shown);
        MainWindowController controller;
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        const QStringList items = {QVToolbarItemIdentifierEstimatedTime, QVToolbarItemIdentifierSpentTime};
        // The page before sets all three inputs to 187 minutes, which is 3:07. No row expects a 3
        // or a 7, so a value left over from this page cannot pass for a right one.
        auto before = page(items);
        before->estimated = 187;
        before->spent = 187;
        stack->pushViewController(before, false);
        auto now = page(items);
        now->estimated = estimated;
        now->spent = spent;
        stack->pushViewController(now, false);

        // This reads the numbers in the two input fields themselves, while the checks on `hour()`
        // and `minute()` further down ask the time view. The two have to agree after a value was
        // cut to the range.
        const auto digits = [](QVEstimatedTimeView *input) {
            return QList<int>{int(input->hourInputView()->currentNumber()), int(input->minuteInputView()->currentNumber())};
        };
        QCOMPARE(digits(controller.estimatedTimeView()) + digits(controller.spentTimeView())
                     + digits(controller.disabledEstimatedView()),
                 shown);
        QCOMPARE(controller.estimatedTimeView()->hour(), qint64(shown.at(0)));
        QCOMPARE(controller.spentTimeView()->minute(), qint64(shown.at(3)));
        // The hour limits explain the rows above: the estimate and its grey copy stop at 8 hours,
        // spent time at 99.
        QCOMPARE(controller.estimatedTimeView()->maxHour(), 8);
        QCOMPARE(controller.spentTimeView()->maxHour(), 99);
        QCOMPARE(controller.disabledEstimatedView()->maxHour(), 8);
        QVERIFY(!controller.disabledEstimatedView()->isEnable());
    }

    // Show one / Show all and Today / do-it-now set each other before the page hears the click.
    void buttonsSetEachOtherBeforeForwarding_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("onBefore");
        QTest::addColumn<QStringList>("onWhenHeard");
        const QString one = QVToolbarItemidentifierShowOne, all = QVToolbarItemidentifierShowAll;
        const QString today = QVToolbarItemIdentifierSetToday, now = QVToolbarItemIdentifierSetNow;
        QTest::newRow("show one while all on") << one << QStringList{all} << QStringList{one};
        // Clicking the one that is already on must leave it on. A plain checkable button would be
        // switched off by that click, and then neither of the two would be on.
        QTest::newRow("show one while one on") << one << QStringList{one} << QStringList{one};
        QTest::newRow("show all while one on") << all << QStringList{one} << QStringList{all};
        // The rule for Today and do-it-now works one way only. Switching Today on brings do-it-now
        // along, and switching do-it-now off takes Today with it, while the two remaining changes
        // leave the partner alone.
        QTest::newRow("today on turns now on") << today << QStringList{} << QStringList{today, now};
        QTest::newRow("today off keeps now on") << today << QStringList{today, now} << QStringList{now};
        QTest::newRow("now off turns today off") << now << QStringList{today, now} << QStringList{};
        QTest::newRow("now on leaves today off") << now << QStringList{} << QStringList{now};
    }

    void buttonsSetEachOtherBeforeForwarding()
    {
        QFETCH(QString, clicked);
        QFETCH(QStringList, onBefore);
        QFETCH(QStringList, onWhenHeard);
        MainWindowController controller;
        const bool showGroup = clicked == QVToolbarItemidentifierShowOne || clicked == QVToolbarItemidentifierShowAll;
        const QStringList pair = showGroup
                                     ? QStringList{QVToolbarItemidentifierShowOne, QVToolbarItemidentifierShowAll}
                                     : QStringList{QVToolbarItemIdentifierSetToday, QVToolbarItemIdentifierSetNow};
        // The page lists the clicked button only: Today and do-it-now show each other.
        auto shown = page({clicked});
        // All four actions are answered, so the clicked one is forwarded in every row. Were the
        // partner's click forwarded too, it would show up as a second entry in `heard`.
        shown->answers = {QVToolbarAction::ClickShowOne, QVToolbarAction::ClickShowAll, QVToolbarAction::ClickToday,
                          QVToolbarAction::ClickQuorvaNow};
        QStringList onAtClick;
        bool partnerShown = false;
        // The lambda refers to locals of this function, so it may only run while the function
        // does. That holds because the click below calls it directly. It collects the identifiers
        // in the order of `pair`, and the expected lists in the rows must keep that order.
        shown->onClick = [&] {
            for (const QString &id : pair) {
                if (MainWindowController::toolbarStateOfButton(controller.toolbarItem(id)) == 1)
                    onAtClick << id;
            }
            // Picks the other button of the pair: index 1 if the first was clicked, otherwise
            // index 0. It is read at the moment the page is told, as the states are.
            partnerShown = !controller.toolbarItem(pair.at(clicked == pair.at(0) ? 1 : 0))->isHidden();
        };
        controller.rightViewNavigationCtrl()->pushViewController(shown, false);
        // `setChecked` does not emit `clicked`, so the starting state is set without the page
        // hearing anything. It must come after the push, because the refresh puts the buttons back
        // to the page's states.
        for (const QString &id : pair)
            qobject_cast<QAbstractButton *>(controller.toolbarItem(id))->setChecked(onBefore.contains(id));
        qobject_cast<QAbstractButton *>(controller.toolbarItem(clicked))->click();
        // Exactly one entry: changing the partner must not send a click of its own.
        QCOMPARE(shown->heard.size(), 1);
        QCOMPARE(onAtClick, onWhenHeard);
        // Only Today and do-it-now bring their partner into view. For Show one and Show all
        // nothing is claimed, since the page listed just the clicked one.
        if (!showGroup)
            QVERIFY(partnerShown);
    }

    // A click reaches the top page only when it answers that click, with the button as sender.
    void clicksReachOnlyAnsweringPage_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("heard");
        // The identifier also serves as the name of the row. The action passes through the table
        // as an int and is turned back into the enum in the test. The expected text is the word
        // from the page's override followed by the button's object name.
        const auto row = [](const QString &item, QVToolbarAction action, const char *heard) {
            QTest::newRow(qPrintable(item)) << item << int(action) << QString::fromLatin1(heard);
        };
        row(QVToolbarItemIdentifierNew, QVToolbarAction::ClickNew, "new btnNewTask");
        row(QVToolbarItemIdentifierAdd, QVToolbarAction::ClickAdd, "add btnAdd");
        row(QVToolbarItemIdentifierEdit, QVToolbarAction::ClickEdit, "edit btnEdit");
        row(QVToolbarItemIdentifierSetToday, QVToolbarAction::ClickToday, "today btnToday");
        row(QVToolbarItemIdentifierSetNow, QVToolbarAction::ClickQuorvaNow, "now btnQuorvaNow");
        row(QVToolbarItemIdentifierTrash, QVToolbarAction::ClickTrash, "trash btnTrash");
        row(QVToolbarItemIdentifierTagFilter, QVToolbarAction::ClickTagFilter, "tagfilter btnFilter");
        row(QVToolbarItemIdentifierGroupby, QVToolbarAction::ClickGroup, "group btnGroupBy");
        row(QVToolbarItemIdentifierProcess, QVToolbarAction::ClickProcess, "process btnProcess");
        row(QVToolbarItemidentifierProcessNext, QVToolbarAction::ClickProcessNext, "processnext btnProcessNext");
        row(QVToolbarItemIdentifierSend, QVToolbarAction::ClickSend, "send btnSend");
        row(QVToolbarItemidentifierShowOne, QVToolbarAction::ClickShowOne, "showone btnShowOne");
        row(QVToolbarItemidentifierShowAll, QVToolbarAction::ClickShowAll, "showall btnShowAll");
    }

    void clicksReachOnlyAnsweringPage()
    {
        QFETCH(QString, item);
        QFETCH(int, action);
        QFETCH(QString, heard);
        MainWindowController controller;
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        // This page shows all the buttons but claims no action. Its overrides would still record a
        // call, so an empty `heard` proves that the controller asked first and did not forward.
        auto deaf = page(buttonItems());
        stack->pushViewController(deaf, false);
        // The pointer stays good through the pushes below, because the controller keeps one button
        // per item and uses it for each page.
        auto *button = qobject_cast<QAbstractButton *>(controller.toolbarItem(item));
        QVERIFY(button);
        button->click();
        QVERIFY(deaf->heard.isEmpty());

        auto listening = page(buttonItems());
        listening->answers = {QVToolbarAction(action)};
        stack->pushViewController(listening, false);
        // All 13 buttons are clicked, yet only one entry may arrive. This catches a button wired
        // to another one's action as well as one that is not wired at all.
        for (const QString &other : buttonItems())
            qobject_cast<QAbstractButton *>(controller.toolbarItem(other))->click();
        QCOMPARE(listening->heard, QStringList{heard});

        // A page without the interface on top hears nothing, and nothing breaks.
        stack->pushViewController(std::make_shared<PlainPage>(), false);
        // The button still shows, because a page without the interface leaves the bars as they
        // were. The listening page now lies under the top one and must not get the click either,
        // so the controller may not search down the stack for a page that answers.
        button->click();
        QCOMPARE(listening->heard, QStringList{heard});
    }

    // Typing in a time input tells the page on every change, Return tells it to save; the grey
    // estimate of the spent group reaches no page.
    void timeEditsReachThePage()
    {
        MainWindowController controller;
        auto shown = page({QVToolbarItemIdentifierEstimatedTime, QVToolbarItemIdentifierSpentTime});
        // 65 minutes show as 1:05 and the 10 of spent time as 0:10. The typed digit takes the
        // place of the number in its field and is not added to it: 3 in the hours gives 3:5, and 4
        // in the minutes gives 0:4 and not 0:104.
        shown->estimated = 65;
        shown->spent = 10;
        shown->answers = {QVToolbarAction::EstimatedTimeChanged, QVToolbarAction::SpentTimeChanged,
                          QVToolbarAction::EstimatedTimeSave, QVToolbarAction::SpentTimeSave};
        controller.rightViewNavigationCtrl()->pushViewController(shown, false);

        QTest::keyClick(controller.estimatedTimeView()->hourInputView(), Qt::Key_3);
        QTest::keyClick(controller.estimatedTimeView()->hourInputView(), Qt::Key_Return);
        QTest::keyClick(controller.spentTimeView()->minuteInputView(), Qt::Key_4);
        QTest::keyClick(controller.spentTimeView()->minuteInputView(), Qt::Key_Return);
        QCOMPARE(shown->heard, (QStringList{QStringLiteral("estimated changed 3:5"), QStringLiteral("estimated save 3:5"),
                                            QStringLiteral("spent changed 0:4"), QStringLiteral("spent save 0:4")}));

        // The list is emptied so that the check below sees only what comes from the grey input.
        shown->heard.clear();
        QTest::keyClick(controller.disabledEstimatedView()->hourInputView(), Qt::Key_2);
        QTest::keyClick(controller.disabledEstimatedView()->hourInputView(), Qt::Key_Return);
        // The key presses alone would prove only that the grey input takes no typing. Calling the
        // controller's handlers directly with that view as sender shows that they, too, tell the
        // page nothing. The top page answers all four edit actions, so silence cannot come from
        // the page.
        controller.estimatedTimeViewChangeToHour(controller.disabledEstimatedView(), 2, 0);
        controller.estimatedTimeViewResignFirstResponder(controller.disabledEstimatedView());
        QVERIFY(shown->heard.isEmpty());

        // A page that answers no edit hears none.
        auto deaf = page({QVToolbarItemIdentifierEstimatedTime});
        controller.rightViewNavigationCtrl()->pushViewController(deaf, false);
        QTest::keyClick(controller.estimatedTimeView()->hourInputView(), Qt::Key_1);
        QTest::keyClick(controller.estimatedTimeView()->hourInputView(), Qt::Key_Return);
        QVERIFY(deaf->heard.isEmpty());
    }

    // Going up a level pops to the page of the path bar's last item; with an empty path bar
    // nothing happens.
    void pathbarUpLevel()
    {
        MainWindowController controller;
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        // On a fresh controller the stack holds a single page and the path bar is empty. The call
        // must leave that page in place.
        controller.pathbarUpLevel();
        QCOMPARE(stack->viewControllers().size(), 1);
        // The test keeps its own pointer to this page, to compare it with the top page after going
        // up.
        auto list = page({}, {QVToolbarItemIdentifierPathbar}, QStringLiteral("Inbox"));
        stack->pushViewController(list, false);
        stack->pushViewController(page({}, {QVToolbarItemIdentifierPathbar}, QStringLiteral("Task")), false);
        // Three pages are on the stack now, but there is one item: the top page is not listed, nor
        // is the page the stack began with. The item stands for "Inbox", and after going up to it
        // the bar is empty again.
        QCOMPARE(controller.pathbar()->count(), 1);
        // The path bar sits in the title bar, as wide as its items.
        QCOMPARE(controller.pathbar()->parentWidget(), static_cast<QWidget *>(controller.titleBar()));
        QCOMPARE(controller.pathbar()->geometry().topLeft(), QPoint(181, 4));
        // The width settles only once events have run, so the check is repeated until it holds.
        // The hit test below needs this too, since it takes the centre of the path bar's geometry.
        QTRY_VERIFY(controller.pathbar()->width() > 0 && controller.pathbar()->width() <= 300);
        // The plain view that holds the title label spans the path bar's place: the path bar lies in
        // front of it, so that a click on an item reaches the item.
        QWidget *hit = controller.titleBar()->childAt(controller.pathbar()->geometry().center());
        // The point may fall on the bar itself or on a widget inside it, and both count. The null
        // check comes first because `childAt` gives null where no child lies.
        QVERIFY(hit && (hit == controller.pathbar() || controller.pathbar()->isAncestorOf(hit)));
        controller.pathbarUpLevel();
        QCOMPARE(controller.topViewController(), list.get());
        QCOMPARE(controller.pathbar()->count(), 0);
    }

    // Pictures of the bars for two pages, for a look by eye.
    void pictures()
    {
        MainWindowController controller;
        QVERIFY(showAtWidth(controller, 1000));
        // The pictures are not compared with anything. These checks fail only if the grab reports
        // a failure, so a wrong layout has to be noticed by looking.
        QVERIFY(grabToPng(controller.mainWindow(), QStringLiteral("toolbar-before-any-page")));
        KWNavigationController *stack = controller.rightViewNavigationCtrl();
        auto list = page({QVToolbarItemIdentifierNew, QVToolbarItemIdentifierSetToday, QVToolbarItemIdentifierSetNow,
                          QVToolbarItemIdentifierEdit, QVToolbarItemIdentifierTagFilter, QVToolbarItemIdentifierGroupby,
                          QVToolbarItemidentifierOneAllView, QVToolbarItemidentifierShowOne,
                          QVToolbarItemidentifierShowAll, QVToolbarItemIdentifierAdd},
                         {QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar}, QStringLiteral("Inbox"));
        // The states are chosen to get the less common looks into one picture: the filter with its
        // active image, Show one off beside Show all, which is on by default, and Today on with
        // do-it-now off.
        list->states = {{QVToolbarItemIdentifierTagFilter, -1}, {QVToolbarItemidentifierShowOne, 0},
                        {QVToolbarItemIdentifierSetToday, 1}, {QVToolbarItemIdentifierSetNow, 0}};
        list->enabled = {{QVToolbarItemIdentifierEdit, false}};
        list->title = QVAttributedString(QStringLiteral("Inbox"));
        stack->pushViewController(list, false);
        QVERIFY(grabToPng(controller.mainWindow(), QStringLiteral("toolbar-list-page")));

        auto pane = page({QVToolbarItemIdentifierTrash, QVToolbarItemidentifierSeplineTashProcessNext,
                          QVToolbarItemidentifierProcessNext, QVToolbarItemIdentifierSpentTime},
                         {QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar}, QStringLiteral("Task"));
        pane->title = QVAttributedString(QStringLiteral("Buy milk"));
        // The page lists only the spent group, so these 125 minutes appear as 2:05 in its grey
        // estimate, next to the 0:40 spent.
        pane->estimated = 125;
        pane->spent = 40;
        stack->pushViewController(pane, false);
        // Waiting for the path bar to get a width keeps the picture from being taken before its
        // item is laid out.
        QTRY_VERIFY(controller.pathbar()->width() > 0);
        QVERIFY(grabToPng(controller.mainWindow(), QStringLiteral("toolbar-task-pane")));

        auto inbox = page({QVToolbarItemIdentifierProcess, QVToolbarItemIdentifierEstimatedTime,
                           QVToolbarItemIdentifierNew},
                          {QVToolbarItemIdentifierTitleLabel});
        inbox->estimated = 45;
        inbox->title = QVAttributedString(QStringLiteral("Process"));
        stack->pushViewController(inbox, false);
        QVERIFY(grabToPng(controller.mainWindow(), QStringLiteral("toolbar-process-page")));

        // This page has no top items, so the picture shows the top bar with the title label and
        // path bar of earlier pages hidden.
        auto send = page({QVToolbarItemIdentifierSend, QVToolbarItemIdentifierTrash});
        stack->pushViewController(send, false);
        QVERIFY(grabToPng(controller.mainWindow(), QStringLiteral("toolbar-send-page")));
    }
};

// The test class is defined in a source file and has `Q_OBJECT`, so the generated moc code must be
// included here, after the class, for its slots to be found and linked.
QUORVA_TEST_MAIN(TestMainWindowToolbar)
#include "tst_MainWindowToolbar_widgets.moc"
