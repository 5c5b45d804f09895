/*
 * Exercises a token field together with its completion controller: row heights, list size,
 * keyboard and mouse choice, filtering of typed tokens, tabbing and the end of editing. Most tests
 * build an EditorWindow, in which the field's delegate is the controller and the controller's
 * delegate is an EditorDelegate, so events pass from field to controller to the recorded calls,
 * while names travel back the other way into the list. The height tests use a bare field with a
 * HeightRecorder instead. Tests that need focus wait for the window to become active before they
 * touch the editor.
 */
#include "QuorvaTest.h"

#include "KXTokenField.h"
#include "KXTokenFieldController.h"
#include "QVSelectionRowView.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

// Keeps the signed change of each report, not the resulting height, so a change that goes
// unreported shows up as a gap in the list.
struct HeightRecorder : KXTokenFieldDelegate
{
    QList<float> deltas;
    void tokenFieldDidChangeHeight(KXTokenField *, float delta) override { deltas << delta; }
};

// Plays the editor that owns the field. The names list feeds both the full list shown on a click
// and the matches for typed text, and a test may replace it between presentations. The calls and
// asked lists record what the controller passed on.
struct EditorDelegate : KXTokenFieldControllerDelegate
{
    QStringList names;
    QStringList calls;
    // The answer given to Tab and Shift-Tab: true claims the key, so editing stays in the field;
    // false lets focus move on.
    bool takeTabs = false;
    QStringList asked;
    QStringList KXTokenFieldCompletionsOnClick(KXTokenField *) override { return names; }
    QStringList KXTokenFieldCompletionsForSubstring(KXTokenField *, const QString &substring, qint64,
                                                    qint64 *selectedIndex) override
    {
        // Logged before matching, so a lookup that finds nothing is still seen by the test.
        asked << substring;
        *selectedIndex = 0;
        QStringList matches;
        // A case-insensitive prefix match that keeps the order of names: "of" finds "Office" among
        // Home, Office and Errands, and "o" finds the same single name.
        for (const QString &name : names) {
            if (name.startsWith(substring, Qt::CaseInsensitive))
                matches << name;
        }
        return matches;
    }
    void KXTokenFieldDidChange(KXTokenField *) override { calls << "change"; }
    void KXTokenFieldDidEndEditing(KXTokenField *) override { calls << "end"; }
    bool tokenFieldDidResignFirstResponder(KXTokenField *) override
    {
        calls << "tab";
        return takeTabs;
    }
    bool tokenFieldDidPassToLastResponder(KXTokenField *) override
    {
        calls << "backtab";
        return takeTabs;
    }
};

// An editor window with one token field, its controller and completion panel, and a neighbour.
struct EditorWindow
{
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    KXTokenField *field = new KXTokenField(&window);
    QLineEdit *after = new QLineEdit(&window);
    // Must stay declared before the panel. Members are initialised in declaration order, and
    // newCompletionPanel() fills this pointer through its address; declared later, its own nullptr
    // initialiser would wipe the value, and the controller below needs it set.
    QTableView *table = nullptr;
    QWidget *panel = KXTokenFieldController::newCompletionPanel(&window, &table);
    std::shared_ptr<KXTokenFieldController> controller = std::make_shared<KXTokenFieldController>(panel, table);
    EditorDelegate editor;

    // The default of 5 leaves room for all three names, so the list can come back after a choice.
    // Tests of a full field pass 1 or 2.
    explicit EditorWindow(qint64 maxTokens = 5)
    {
        before->setGeometry(0, 0, 100, 20);
        field->setGeometry(0, 30, 300, 20);
        after->setGeometry(0, 200, 100, 20);
        field->setMaxTokensCount(maxTokens);
        field->setDelegate(controller);
        controller->setDelegate(&editor);
        editor.names = {"Home", "Office", "Errands"};
        window.resize(400, 300);
        window.show();
        window.activateWindow();
    }
    // Calls the controller directly instead of sending a mouse press, after focusing the editor,
    // since the keys sent by key() go to that editor and not to the table.
    void openList()
    {
        field->editor()->setFocus(Qt::MouseFocusReason);
        controller->mouseDownInTokenField(field);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(field->editor(), Qt::Key(key), modifiers);
    }
};

// The leading index keeps the tokens distinct, and the length makes each one wider than the 120
// pixel field used by the height tests.
QString longToken(int index)
{
    return QStringLiteral("%1 a token name far too long to share a line with anything").arg(index);
}

} // namespace

class TestKXTokenField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each token wider than the field adds a row of its own.
    void heights_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        // The second row adds 17 and every later one adds 16: 20, 37, 53, 69 and so on up to 117.
        const QList<int> heights{20, 37, 53, 69, 85, 101, 117};
        for (int rows = 1; rows <= 7; ++rows)
            QTest::addRow("%d rows", rows) << rows << heights.at(rows - 1);
    }

    void heights()
    {
        QFETCH(int, rows);
        QFETCH(int, height);
        QCOMPARE(KXTokenField::heightForRows(rows), height);
        KXTokenField field;
        field.resize(120, 20);
        QStringList tokens;
        // One token fewer than the rows: each long token brings one more row to the single row an
        // empty field has. For 3 rows there are two tokens and the height is 53.
        for (int i = 1; i < rows; ++i)
            tokens << longToken(i);
        field.setTokens(tokens);
        QCOMPARE(field.height(), height);
        QCOMPARE(field.width(), 120);
    }

    void rowCount_data()
    {
        QTest::addColumn<QList<qreal>>("widths");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << QList<qreal>{} << 1;
        QTest::newRow("fits one line") << QList<qreal>{30, 30, 30} << 1;
        // 50 + 50 equals the limit of 100 exactly and still counts as one line; the extra 1 in the
        // next case makes 101 and gives two.
        QTest::newRow("exactly one line") << QList<qreal>{50, 50} << 1;
        QTest::newRow("spills to a second") << QList<qreal>{50, 50, 1} << 2;
        // A single token of 101 on a line of 100 gives 2, in step with heights(), where one token
        // that is too wide gives the two-row height of 37.
        QTest::newRow("one wider than the line") << QList<qreal>{101} << 2;
        // The five widths add up to 300, which is three lines of 100. Placing whole tokens would
        // put one 60 on each line and need five, so the expected count follows the sum.
        QTest::newRow("three lines") << QList<qreal>{60, 60, 60, 60, 60} << 3;
    }

    void rowCount()
    {
        QFETCH(QList<qreal>, widths);
        QFETCH(int, rows);
        QCOMPARE(KXTokenField::rowsForTokenWidths(widths, 100), rows);
    }

    void heightChangesReported()
    {
        KXTokenField field;
        field.resize(120, 20);
        auto recorder = std::make_shared<HeightRecorder>();
        field.setDelegate(recorder);
        field.setTokens({longToken(1)});                                                    // 20 -> 37
        field.setTokens({longToken(1), longToken(2), longToken(3), longToken(4), longToken(5)});   // -> 101
        field.setTokens({longToken(1), longToken(2), longToken(3), longToken(4), longToken(5), longToken(6)});   // -> 117: not told
        QCOMPARE(field.height(), 117);
        field.setTokens({longToken(1), longToken(2), longToken(3), longToken(4), longToken(5)});   // -> 101
        field.setTokens({});
        // Worked from the heights: 37 - 20 = 17, 101 - 37 = 64, then nothing for the growth to
        // 117, 101 - 117 = -16 and 20 - 101 = -81. Growth past 101 is silent while shrinking back
        // to it is reported, so the reports do not add up to zero although the field ends at its
        // starting height.
        QCOMPARE(recorder->deltas, (QList<float>{17, 64, -16, -81}));
    }

    void singleTokenFieldKeepsItsHeight()
    {
        KXTokenField field;
        // A height of 24 is not in the row table, so the test would notice if the field snapped to
        // 20 for one row or grew to 37 for the long token.
        field.resize(120, 24);
        field.setMaxTokensCount(1);
        auto recorder = std::make_shared<HeightRecorder>();
        field.setDelegate(recorder);
        field.setTokens({longToken(1)});
        QCOMPARE(field.height(), 24);
        QVERIFY(recorder->deltas.isEmpty());
    }

    void listSizes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<QSize>("size");
        // The heights follow 22 per row plus 2: 1 row gives 24, 3 rows give 68 and 8 rows give
        // 178. Twelve names stop at the height of 8 rows, though the model still holds all 12.
        QTest::newRow("12 names: 8 rows") << 12 << 4 << 0.0 << QSize(132, 178);
        QTest::newRow("3 names") << 3 << 4 << 0.0 << QSize(132, 68);
        // A maximum of 0 means that the field sets no limit; the list then stops at 320 instead of
        // following the 200-character name.
        QTest::newRow("very long name, no limit set") << 3 << 200 << 0.0 << QSize(320, 68);
        QTest::newRow("very long name, field limit") << 1 << 200 << 230.0 << QSize(230, 24);
    }

    void listSizes()
    {
        QFETCH(int, count);
        QFETCH(int, nameLength);
        QFETCH(double, maxWidth);
        QFETCH(QSize, size);
        EditorWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.editor.names.clear();
        // Only the first name takes the tested length; the others have 4 characters. The letter
        // changes with the index, which keeps the names distinct.
        for (int i = 0; i < count; ++i)
            w.editor.names << QString(i == 0 ? nameLength : 4, QChar('a' + i % 26));
        w.field->setMaxCompletionWidth(maxWidth);
        w.openList();
        QVERIFY(w.controller->isListVisible());
        QCOMPARE(w.panel->size(), size);
        QCOMPARE(w.table->size(), size);
        // The column is 20 narrower than the table, so a list 132 wide has a column of 112.
        QCOMPARE(w.table->columnWidth(0), size.width() - 20);
        QCOMPARE(w.table->model()->rowCount(), count);
        // The panel hangs under the field.
        QCOMPARE(w.panel->y(), w.field->mapToGlobal(QPoint(0, w.field->height())).y());
    }

    // Up and Down move through the rows with wrap-around; Return chooses; Escape hides.
    void listKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<bool>("visible");
        QTest::newRow("Down selects the first") << QList<int>{Qt::Key_Down} << 0 << QStringList{} << true;
        QTest::newRow("Down on the last wraps to the first")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 0 << QStringList{} << true;
        QTest::newRow("Up with none selects the last") << QList<int>{Qt::Key_Up} << 2 << QStringList{} << true;
        QTest::newRow("Up on the first wraps to the last") << QList<int>{Qt::Key_Down, Qt::Key_Up} << 2 << QStringList{} << true;
        // -1 means that no row is selected. The list opens without a selection, so Return has
        // nothing to choose and leaves the list up.
        QTest::newRow("Return with none does nothing") << QList<int>{Qt::Key_Return} << -1 << QStringList{} << true;
        // The list comes back after the choice because one token of five leaves room. The -2 tells
        // the test to skip the row check.
        QTest::newRow("Return chooses the row") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << -2
                                                << QStringList{"Office"} << true;
        // Hiding does not clear the selection: row 0 stays selected behind the hidden list.
        QTest::newRow("Escape hides") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << 0 << QStringList{} << false;
    }

    void listKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, selected);
        QFETCH(QStringList, tokens);
        QFETCH(bool, visible);
        EditorWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.openList();
        for (int key : keys)
            w.key(key);
        if (selected != -2)
            QCOMPARE(w.controller->selectedRow(), selected);
        QCOMPARE(w.field->tokens(), tokens);
        QCOMPARE(w.controller->isListVisible(), visible);
        QVERIFY(w.field->editor()->text().isEmpty());   // Return made no token of its own
        // The editor is told of a change exactly in the cases that end with a token; moving
        // through the rows or hiding the list reports none.
        QCOMPARE(w.editor.calls.contains("change"), !tokens.isEmpty());
    }

    // A list that emptied while shown leaves no row that could still be chosen.
    void staleRowsCannotBeChosen()
    {
        EditorWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.openList();
        w.key(Qt::Key_Up);   // the last of three
        w.editor.names.clear();
        // Presenting again with no names must hide the list and also empty the model, which the
        // three checks below cover separately.
        w.controller->presentCompletionsAt(w.field);
        QVERIFY(!w.controller->isListVisible());
        QCOMPARE(w.table->model()->rowCount(), 0);
        QCOMPARE(w.controller->numberOfRowsInTableView(), 0);
        // Row 2 was valid in the first list but is gone from the emptied model. Return after this
        // attempt must add no token and report no change.
        w.table->selectionModel()->select(w.table->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
        w.key(Qt::Key_Return);
        QVERIFY(w.field->tokens().isEmpty());
        QVERIFY(!w.editor.calls.contains("change"));
    }

    void chosenRows_data()
    {
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("listAgain");
        QTest::newRow("added; room for more") << qint64(5) << QStringList{} << 0 << QStringList{"Home"} << true << true;
        // Choosing a name that is already a token adds no second copy, yet the editor still gets
        // its change call.
        QTest::newRow("already a token: unchanged, still told")
            << qint64(5) << QStringList{"Home"} << 0 << QStringList{"Home"} << true << true;
        // The second token reaches the maximum of 2, so the list stays away after the choice.
        QTest::newRow("fills the field") << qint64(2) << QStringList{"Home"} << 1 << QStringList{"Home", "Office"} << true << false;
        // With no change expected, the last value of this case is never compared.
        QTest::newRow("single-token field holding one ignores it")
            << qint64(1) << QStringList{"Home"} << 1 << QStringList{"Home"} << false << false;
        QTest::newRow("empty single-token field") << qint64(1) << QStringList{} << 2 << QStringList{"Errands"} << true << false;
    }

    void chosenRows()
    {
        QFETCH(qint64, max);
        QFETCH(QStringList, start);
        QFETCH(int, row);
        QFETCH(QStringList, tokens);
        QFETCH(bool, changed);
        QFETCH(bool, listAgain);
        EditorWindow w(max);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setTokens(start);
        w.field->editor()->setFocus(Qt::MouseFocusReason);
        // Presented directly, so the list is up even where the field is already full, and the
        // click has a row to land on.
        w.controller->presentCompletionsAt(w.field);
        QVERIFY(w.controller->isListVisible());
        // visualRect() answers in viewport coordinates, so the click below goes to the viewport
        // and not to the table itself.
        const QRect rowRect = w.table->visualRect(w.table->model()->index(row, 0));
        QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {}, rowRect.center());
        QCOMPARE(w.field->tokens(), tokens);
        QCOMPARE(w.editor.calls.contains("change"), changed);
        if (changed)
            QCOMPARE(w.controller->isListVisible(), listAgain);
    }

    void typedTokensFiltered_data()
    {
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("a new name") << qint64(0) << QStringList{"Home"} << "garden" << QStringList{"Home", "garden"};
        QTest::newRow("a second copy is dropped") << qint64(0) << QStringList{"Home"} << "Home" << QStringList{"Home"};
        // Duplicates are found by exact comparison, so "home" can stand beside "Home", although
        // the lookup of matches in EditorDelegate ignores case.
        QTest::newRow("case counts") << qint64(0) << QStringList{"Home"} << "home" << QStringList{"Home", "home"};
        QTest::newRow("tag 1: a name outside the list is dropped") << qint64(1) << QStringList{} << "Nobody" << QStringList{};
        QTest::newRow("tag 1: a listed name is kept") << qint64(1) << QStringList{} << "Office" << QStringList{"Office"};
    }

    void typedTokensFiltered()
    {
        QFETCH(qint64, tag);
        QFETCH(QStringList, start);
        QFETCH(QString, typed);
        QFETCH(QStringList, tokens);
        EditorWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setTag(tag);
        w.field->setTokens(start);
        w.openList();   // the list last presented is what a tag-1 field accepts
        // Puts the whole word in place without key clicks; the comma that follows is what turns it
        // into a token.
        w.field->editor()->setText(typed);
        w.key(Qt::Key_Comma);
        QCOMPARE(w.field->committedTokens(), tokens);
    }

    void tabsWithTheListHidden_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("call");
        QTest::newRow("Tab taken") << int(Qt::Key_Tab) << true << "tab";
        QTest::newRow("Tab not taken moves on") << int(Qt::Key_Tab) << false << "tab";
        QTest::newRow("Shift-Tab taken") << int(Qt::Key_Backtab) << true << "backtab";
        QTest::newRow("Shift-Tab not taken moves back") << int(Qt::Key_Backtab) << false << "backtab";
    }

    void tabsWithTheListHidden()
    {
        QFETCH(int, key);
        QFETCH(bool, taken);
        QFETCH(QString, call);
        EditorWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.editor.takeTabs = taken;
        w.field->editor()->setFocus(Qt::OtherFocusReason);
        QVERIFY(!w.controller->isListVisible());
        // Backtab needs Shift to look like a real Shift-Tab; Tab goes without modifiers.
        w.key(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(w.editor.calls.contains(call));
        // A claimed key leaves the editor focused, while an unclaimed one moves focus to a
        // neighbour and ends editing. The delegate is asked in both cases.
        QCOMPARE(w.field->isEditing(), taken);
    }

    // Typed text asks the editor for matches (trimmed); white space alone shows the whole list.
    void typedText_data()
    {
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("matches");
        QTest::addColumn<bool>("list");
        // Typed one key at a time: the space alone asks nothing, then " o" and " of" ask for "o"
        // and "of" after trimming. Only Office matches, and the full list, which white space alone
        // brings up, is hidden again by the end.
        QTest::newRow("a prefix") << qint64(5) << QStringList{} << " of" << QStringList{"o", "of"} << 1 << false;
        QTest::newRow("white space only") << qint64(5) << QStringList{} << "  " << QStringList{} << 0 << true;
        // With one token of one allowed, typing causes no lookup at all.
        QTest::newRow("field already full") << qint64(1) << QStringList{"Home"} << "of" << QStringList{} << 0 << false;
    }

    void typedText()
    {
        QFETCH(qint64, max);
        QFETCH(QStringList, start);
        QFETCH(QString, typed);
        QFETCH(QStringList, asked);
        QFETCH(int, matches);
        QFETCH(bool, list);
        EditorWindow w(max);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setTokens(start);
        w.field->editor()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w.field->editor(), typed);
        QCOMPARE(w.editor.asked, asked);
        // Matches for typed text sit in the field's completer, separate from the panel that shows
        // the whole list, so the two are checked apart.
        QCOMPARE(w.field->matchesMenu()->model()->rowCount(), matches);
        QCOMPARE(w.controller->isListVisible(), list);
        // The completer's popup is a window of its own; hiding it keeps it from staying up when
        // the test ends.
        w.field->matchesMenu()->popup()->hide();
    }

    // A full field refuses a typed token and then gives up the keyboard.
    void fullFieldRefusesTypedTokens()
    {
        EditorWindow w(1);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setTokens({"Home"});
        w.field->editor()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w.field->editor(), QStringLiteral("Office"));
        w.key(Qt::Key_Comma);
        QCOMPARE(w.field->committedTokens(), QStringList{"Home"});
        // Polled, because the field may give up focus only after the key click has returned. The
        // check after it makes sure that the refused "Office" has not become a token on the way
        // out.
        QTRY_VERIFY(!w.field->isEditing());
        QCOMPARE(w.field->tokens(), QStringList{"Home"});
    }

    void endingTrimsToTheMaximum()
    {
        EditorWindow w(2);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Starts one over the maximum of 2. Once focus has left, the first two remain in their
        // order and the last is gone.
        w.field->setTokens({"Home", "Office", "Errands"});
        w.field->editor()->setFocus(Qt::OtherFocusReason);
        w.after->setFocus(Qt::OtherFocusReason);
        QCOMPARE(w.field->tokens(), (QStringList{"Home", "Office"}));
        QVERIFY(w.editor.calls.contains("end"));
    }

    // The rows shade the one the keyboard moved to, and the one under the pointer.
    void rowShading()
    {
        EditorWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.openList();
        // The shading state lives in the table's item delegate, so the test reads it from there
        // and not from the selection.
        auto *rows = qobject_cast<QVSelectionRowView *>(w.table->itemDelegate());
        QVERIFY(rows);
        QCOMPARE(rows->highlightedRow(), -1);
        w.key(Qt::Key_Up);
        QCOMPARE(rows->highlightedRow(), 2);
        const QPoint second = w.table->visualRect(w.table->model()->index(1, 0)).center();
        // Sent straight to the viewport, so the result does not depend on where the real pointer
        // is.
        QMouseEvent move(QEvent::MouseMove, second, w.table->viewport()->mapToGlobal(second), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.table->viewport(), &move);
        QCOMPARE(rows->highlightedRow(), 1);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w.table->viewport(), &leave);
        // Leaving clears the shading altogether; it does not fall back to row 2, which the
        // keyboard had reached.
        QCOMPARE(rows->highlightedRow(), -1);
    }

    void anotherWindowTakingTheKeyboardHidesTheList()
    {
        EditorWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.openList();
        QVERIFY(w.controller->isListVisible());
        QWidget other;
        other.setGeometry(500, 500, 50, 50);
        other.show();
        other.activateWindow();
        // Activation happens asynchronously, so the list can be checked only once the other window
        // really has the keyboard.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!w.controller->isListVisible());
    }

    void emptiedFieldShowsTheList()
    {
        EditorWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setTokens({"Home"});
        w.field->editor()->setFocus(Qt::OtherFocusReason);
        // The editor holds no text, so Backspace removes the token before it. The emptied field
        // then offers the list, and typing "x", which starts none of the names, hides it again.
        w.key(Qt::Key_Backspace);
        QVERIFY(w.field->tokens().isEmpty());
        QVERIFY(w.controller->isListVisible());
        QTest::keyClicks(w.field->editor(), QStringLiteral("x"));
        QVERIFY(!w.controller->isListVisible());
    }
};

QUORVA_TEST_MAIN(TestKXTokenField)
#include "tst_KXTokenField_widgets.moc"
