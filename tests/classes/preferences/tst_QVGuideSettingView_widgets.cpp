// The collection-trigger editor and its preferences pane, offscreen, over a real store: the first
// trigger of an empty list, typing cut at 50 characters (never inside a surrogate pair), edits in
// place, clicks below the list, removal, the import tip turning red and back, the pane re-reading
// the store when shown, and a trigger that a sync deleted while it was shown.
#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"
#include "GuideTipTestHelpers.h"

#include "KWButton.h"
#include "QVBizGuideTip.h"
#include "QVDBGuideTip.h"
#include "QVGuideRowView.h"
#include "QVGuideSettingView.h"
#include "QVPreferenceGuideThemesViewController.h"
#include "QVStyledLabel.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace RuleTest;

namespace {

// Reads through the open database and not through the editor, so a comparison with it shows what
// was saved, whatever the fields display.
QStringList storedTitles()
{
    return QVDatabase::current()->dbGuideTip().findAllTitles();
}

} // namespace

// Tests fill the store before they build the editor or the pane and expect the rows without asking
// for a reload. Focus and results that may arrive through the event loop are awaited with the QTRY
// macros; plain comparisons are used where the effect must be there when the call returns.
class TestQVGuideSettingView : public QObject
{
    Q_OBJECT

    QString m_path;

    void store(const QStringList &contents) { storeGuideTips(m_path, contents); }

    // As the tests below show, a new trigger leaves "1", a changed text "100" and a removal "200".
    // Filling the store with store() leaves nothing here, so an empty list means that the editor
    // wrote nothing.
    QStringList operationTypes() const { return guideTipOperationTypes(m_path); }

    // The editor in a shown window, so fields take the focus.
    struct Shown
    {
        // Declared before the editor because members are initialised in this order and the editor
        // takes the window as its parent. The window also deletes the editor, so the plain pointer
        // needs no delete.
        QWidget window;
        QVGuideSettingView *editor;
        Shown() : editor(new QVGuideSettingView(&window))
        {
            // No layout joins the two, so the window is given the editor's size by hand.
            // Activation is only requested here: a test that needs focus still has to wait for the
            // window to become active.
            window.resize(editor->size());
            window.show();
            window.activateWindow();
        }
    };

    // Ends the edit through the row's cell, with no need to move the focus elsewhere. The row must
    // exist, as the cell is used unchecked.
    static void endEdit(QVGuideSettingView *editor, int row) { editor->cellAtRow(row)->endEditing(); }

private Q_SLOTS:
    // Runs before each data row as well as each plain test, so no case sees the triggers of the
    // one before. A failed check here keeps the test function from running.
    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { closeRuleStore(); }

    void emptyListStartsItsFirstTrigger()
    {
        Shown shown;
        QVGuideSettingView *editor = shown.editor;
        // A field reports focus only in an active window, so the focus check further down depends
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        // An empty list still has its rows, as placeholders, which is why row 0 can be asked for
        // its cell below.
        QCOMPARE(editor->numberOfRows(), QVGuideSettingView::minimumRows);
        QVERIFY(!editor->exportButton()->isEnabled());
        // The editor stands here without its pane, so the test makes this call itself. With no
        // triggers stored it opens a new one in row 0, ready for typing.
        editor->viewDidAppear();
        QLineEdit *field = editor->cellAtRow(0)->textField();
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(editor->guideInEditing());
        QCOMPARE(editor->cellAtRow(0)->indexLabel()->text(), QStringLiteral("1"));
        // Still nothing to export until the first keystroke; emptied again it looks inactive but responds.
        QTest::keyClick(field, Qt::Key_A);
        QVERIFY(editor->exportButton()->isEnabled());
        QVERIFY(!editor->exportButtonLooksInactive());
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(editor->exportButtonLooksInactive());
        QVERIFY(editor->exportButton()->isEnabled());
        // Left empty: the trigger goes again, nothing stored.
        endEdit(editor, 0);
        // Awaited, since the empty trigger may leave the list only after endEditing() has
        // returned.
        QTRY_COMPARE(editor->themes().count(), 0);
        QTRY_VERIFY(!editor->exportButton()->isEnabled());
        QCOMPARE(storedTitles(), QStringList());
        QCOMPARE(operationTypes(), QStringList());
    }

    void typingIsCutAtFiftyCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Four UTF-8 bytes for one code point above U+FFFF, which a QString holds as two UTF-16
        // units.
        const QString pair = QString::fromUtf8("\xF0\x9F\x93\xA5");
        QTest::newRow("51 letters") << QString(51, QLatin1Char('a')) << QString(50, QLatin1Char('a'));
        // 49 + 2 = 51 units. A plain cut at 50 would keep the first half of the pair alone, so the
        // whole pair goes and 49 letters stay.
        QTest::newRow("a pair across the cut") << QString(49, QLatin1Char('a')) + pair << QString(49, QLatin1Char('a'));
        // The field keeps all 3 + 50 + 2 = 55 units, because only the 50 between the outer spaces
        // count towards the limit.
        QTest::newRow("spaces around do not count") << "   " + QString(50, QLatin1Char('b')) + "  "
                                                    << "   " + QString(50, QLatin1Char('b')) + "  ";
    }

    void typingIsCutAtFiftyCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Shown window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.editor->addTheme();
        QLineEdit *field = window.editor->cellAtRow(0)->textField();
        QTRY_VERIFY(field->hasFocus());
        // Puts the whole text in at once, so the cut has to cope with a jump from 0 to 51 units or
        // more and not just with one key too many.
        field->insert(typed);
        QCOMPARE(field->text(), shown);
        endEdit(window.editor, 0);
        // The outer spaces stay in the field while typing but are not stored, hence the trimmed
        // text.
        QCOMPARE(storedTitles(), QStringList{shown.trimmed()});
    }

    void editInPlace()
    {
        store({"Bills", "Car", "Desk"});
        Shown shown;
        QVGuideSettingView *editor = shown.editor;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        QCOMPARE(shownGuideTexts(*editor), QStringList({"Bills", "Car", "Desk"}));
        // A single click only selects: it enables the remove button, while editing starts with the
        // double click below.
        QTest::mouseClick(editor->rowViews().at(1), Qt::LeftButton, {}, QPoint(100, 10));
        QCOMPARE(editor->selectedRow(), 1);
        QVERIFY(editor->removeButton()->isEnabled());
        QTest::mouseDClick(editor->rowViews().at(1), Qt::LeftButton, {}, QPoint(100, 10));
        QLineEdit *field = editor->cellAtRow(1)->textField();
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(editor->rowViews().at(1)->inEditing());
        // The cursor stands behind the three letters of "Car", so the keys typed next extend the
        // text and do not replace it.
        QCOMPARE(field->cursorPosition(), 3);
        QTest::keyClicks(field, QStringLiteral(" wash"));
        endEdit(editor, 1);
        QCOMPARE(storedTitles(), QStringList({"Bills", "Car wash", "Desk"}));
        // Five keys were typed but one entry is logged: the text is written when the edit ends,
        // not with each keystroke.
        QCOMPARE(operationTypes(), QStringList{"100"});
        QVERIFY(!editor->rowViews().at(1)->inEditing());

        // Emptied and left: the text comes back and nothing is written.
        editor->doubleClickAtRow(1);
        QTRY_VERIFY(field->hasFocus());
        field->clear();
        endEdit(editor, 1);
        QCOMPARE(field->text(), QStringLiteral("Car wash"));
        QCOMPARE(operationTypes(), QStringList{"100"});
    }

    void clickBelowTheListStartsANewTrigger()
    {
        store({"Bills", "Car", "Desk"});
        Shown shown;
        QVGuideSettingView *editor = shown.editor;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        // Rows 0 to 2 hold the triggers and row 6 is a placeholder. The new trigger goes directly
        // after the last one, to row 3, wherever below the click lands.
        QTest::mouseClick(editor->rowViews().at(6), Qt::LeftButton, {}, QPoint(100, 10));
        QCOMPARE(editor->selectedRow(), 3);
        QCOMPARE(editor->themes().count(), 4);
        QLineEdit *field = editor->cellAtRow(3)->textField();
        QTRY_VERIFY(field->hasFocus());
        // The new trigger and the rows after it cannot be chosen while it is unsaved.
        editor->selectRow(5);
        // Row 5 is a placeholder too, and choosing it would otherwise start a fifth trigger beside
        // the unsaved one.
        QCOMPARE(editor->themes().count(), 4);
        QTest::keyClicks(field, QStringLiteral("Email"));
        endEdit(editor, 3);
        QCOMPARE(storedTitles(), QStringList({"Bills", "Car", "Desk", "Email"}));
        QCOMPARE(operationTypes(), QStringList{"1"});
    }

    // A press on the list below its last row starts a new trigger too, also when the triggers
    // fill every row and no placeholder is left to press on.
    void pressBelowTheRowsStartsANewTrigger_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("three") << 3;
        QTest::newRow("ten, no placeholder") << 10;
    }
    void pressBelowTheRowsStartsANewTrigger()
    {
        QFETCH(int, stored);
        QStringList titles;
        for (int i = 1; i <= stored; ++i)
            titles << QStringLiteral("Trigger %1").arg(i);
        store(titles);
        Shown shown;
        QVGuideSettingView *editor = shown.editor;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        auto *table = editor->findChild<QWidget *>(QStringLiteral("guideTableView"));
        QVERIFY(table);
        // rowViews() includes the placeholders, so this is the lower edge of the last row widget,
        // not of the last trigger. A press beneath it reaches the table itself.
        const int rowsBottom = int(editor->rowViews().size()) * QVGuideRowView::rowHeight;
        // Without free space under the rows the press below would fall outside the table and the
        // test would prove nothing.
        QVERIFY(table->height() > rowsBottom);
        QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(100, rowsBottom + 5));
        QCOMPARE(editor->themes().count(), stored + 1);
        // Rows count from 0, so the new trigger's row equals the former number of triggers: with
        // ten stored it is row 10.
        QCOMPARE(editor->selectedRow(), stored);
        QTRY_VERIFY(editor->cellAtRow(stored)->textField()->hasFocus());
    }

    void removeTheSelectedTrigger()
    {
        store({"Bills", "Car"});
        Shown shown;
        QVGuideSettingView *editor = shown.editor;
        editor->selectRow(0);
        // click() does nothing on a disabled button, so this also relies on selectRow() having
        // enabled it.
        editor->removeButton()->click();
        QCOMPARE(shownGuideTexts(*editor), QStringList{"Car"});
        QCOMPARE(storedTitles(), QStringList{"Car"});
        QCOMPARE(operationTypes(), QStringList{"200"});
        // The selection goes with the removed trigger and does not pass to "Car", so a second
        // click cannot remove that one too.
        QVERIFY(!editor->removeButton()->isEnabled());
    }

    void importTipTurnsRedAndBack()
    {
        store({"Bills"});
        QVPreferenceGuideThemesViewController pane;
        const QString path = QuorvaTest::homeDirectory() + QStringLiteral("/triggers.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The byte 0xff occurs nowhere in valid UTF-8. It spoils the whole file: the good line
        // "Post" is not taken either, as the final list holds it just once.
        file.write("Post\n\xff\n");
        file.close();
        // Both colours are taken before the first import, so the way back is compared with the
        // pane's own look and not with fixed values.
        const QColor plainTitle = *pane.followingTitle()->attributes().foregroundColor;
        const QColor plainDetail = pane.followingDetail()->palette().color(QPalette::WindowText);
        QVERIFY(!pane.guideSettingView()->importFromFile(path, true));
        QVERIFY(pane.tipShowsFailure());
        QCOMPARE(*pane.followingTitle()->attributes().foregroundColor, QColor(0xE5, 0x11, 0x11));
        QCOMPARE(pane.followingDetail()->palette().color(QPalette::WindowText), QColor(0xE5, 0x11, 0x11));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Post\nPhone");
        file.close();
        // The second argument asks to append: "Bills" stays in front of the two imported triggers.
        QVERIFY(pane.guideSettingView()->importFromFile(path, true));
        QVERIFY(!pane.tipShowsFailure());
        QCOMPARE(*pane.followingTitle()->attributes().foregroundColor, plainTitle);
        QCOMPARE(pane.followingDetail()->palette().color(QPalette::WindowText), plainDetail);
        QCOMPARE(shownGuideTexts(*pane.guideSettingView()), QStringList({"Bills", "Post", "Phone"}));
        // The export button writes the list as shown.
        const QString exported = QuorvaTest::homeDirectory() + QStringLiteral("/out.txt");
        QVERIFY(pane.guideSettingView()->exportToFile(exported));
        QFile out(exported);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("Bills\nPost\nPhone"));
    }

    void paneReReadsTheStoreWhenShown()
    {
        store({"Bills"});
        QVPreferenceGuideThemesViewController pane;
        pane.view()->show();
        QCOMPARE(shownGuideTexts(*pane.guideSettingView()), QStringList{"Bills"});
        pane.view()->hide();
        // This adds "Car" beside the stored "Bills" while the pane is hidden, so the pane can know
        // of it only by reading the store again on the next show().
        store({"Car"});
        pane.view()->show();
        QCOMPARE(shownGuideTexts(*pane.guideSettingView()), QStringList({"Bills", "Car"}));
    }

    void editUnderWayIsStoredWhenThePaneGoes_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("window closed") << false;
        QTest::newRow("pane destroyed (sign-out)") << true;
    }

    void editUnderWayIsStoredWhenThePaneGoes()
    {
        QFETCH(bool, destroyed);
        store({"Bills"});
        // Held by pointer so that the test can destroy the pane at a chosen moment, with the store
        // still open.
        auto pane = std::make_unique<QVPreferenceGuideThemesViewController>();
        pane->view()->show();
        pane->view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pane->view()));
        QVGuideSettingView *editor = pane->guideSettingView();
        editor->selectRow(0);
        editor->doubleClickAtRow(0);
        QTRY_VERIFY(editor->cellAtRow(0)->textField()->hasFocus());
        // The edit is deliberately not ended: up to here the new text exists in the field alone.
        QTest::keyClicks(editor->cellAtRow(0)->textField(), QStringLiteral(" to pay"));
        if (destroyed)
            pane.reset();
        else
            pane->view()->close();
        // Compared without waiting, so the text must be saved before close() or the destructor
        // returns. The editor pointer is not used here, as it dangles once the pane is destroyed.
        QCOMPARE(storedTitles(), QStringList{"Bills to pay"});
    }

    void triggerDeletedBySyncWhileShown()
    {
        store({"Bills", "Car"});
        Shown shown;
        QVGuideSettingView *editor = shown.editor;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        // A sync marks "Car" deleted while the list shows it.
        GuideTipPtr car = QVDatabase::current()->dbGuideTip().findAll().at(1);
        // A minute is added so that the stored copy carries a later change time than the one the
        // editor has loaded.
        car->setUpdated(QVDate::fromTimeIntervalSince1970(car->updated().timeIntervalSince1970() + 60));
        car->setDeleted(car->updated());
        // Saved this way the change logs no operation, as the empty list of types at the end
        // confirms.
        QVERIFY(QVDatabase::current()->dbGuideTip().save(car, true));
        // Takes all columns after the sync, so that even a changed time or a lifted deletion mark
        // would show in the comparison below.
        const QStringList rows = queryPlain(m_path, QStringLiteral("select * from zguidetip order by z_pk"));

        editor->selectRow(1);
        // The editor still shows "Car" and lets it be edited; the conflict comes to light when the
        // edit ends.
        editor->doubleClickAtRow(1);
        QLineEdit *field = editor->cellAtRow(1)->textField();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral(" wash"));
        endEdit(editor, 1);
        // Nothing written; the list follows the store.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select * from zguidetip order by z_pk")), rows);
        QCOMPARE(operationTypes(), QStringList());
        QTRY_COMPARE(shownGuideTexts(*editor), QStringList{"Bills"});
    }
};

QUORVA_TEST_MAIN(TestQVGuideSettingView)
#include "tst_QVGuideSettingView_widgets.moc"
