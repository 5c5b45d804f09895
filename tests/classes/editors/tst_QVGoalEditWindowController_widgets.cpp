// The goal edit window: saving new and stored goals with the texts cleaned and their limits, a
// refusal by the goal rules and a goal gone from the store, the focus on opening, the
// description area's growth and shrink (once only when a long description is opened), the
// program's factory, and a picture.

#include "MainWindowTestFakes.h"

#include "KWAlertView.h"
#include "QVAlertUtils.h"
#include "QVDesktopContentFactory.h"
#include "QVGoalEditWindowController.h"
#include "QVTaskEditWindowController.h"
#include "QVLocalizedString.h"
#include "QVNotesTextView.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"
#include "QuorvaTestAlerts.h"
#include "SQLiteManager.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QtTest>

using namespace MainWindowTest;

namespace {

// A reference to the recording alert view's own list, not a copy: what the window says during a
// test shows up here at once, and init() empties it before each test and data row.
QStringList &s_alerts = QuorvaTest::RecordingAlertView::messages();

// Reports and closing go into the same list, so comparing it also checks their order: a save is
// heard before "closed". The number is the edit type, 1 for a new goal and 2 for a stored one in
// the expected rows.
class Recorder : public QVItemEditorWindowDelegate
{
public:
    QStringList calls;
    void editorDidEditItem(QWidget *, const QVObjectPtr &item, EditType editType) override
    {
        // Titles are cut to 20 characters, so expected entries for long titles must be cut the
        // same way. An item that is not a goal leaves no entry.
        if (const auto goal = std::dynamic_pointer_cast<Goal>(item))
            calls << QStringLiteral("goal %1 %2").arg(goal->title().left(20)).arg(int(editType));
    }
    void editorWindowDidResign(QWidget *) override { calls << QStringLiteral("closed"); }
};

// The leftmost column in `band` (window coordinates) holding ink darker than the white form.
int firstInkColumn(const QImage &picture, const QRect &band)
{
    // Goes column by column from the left, so the first dark pixel found lies in the leftmost
    // inked column. The coordinates are the image's own pixels; on a scaled screen the caller must
    // multiply the band by the device pixel ratio first.
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            if (qGray(picture.pixel(x, y)) < 200)
                return x;
        }
    }
    // No ink at all. Callers must check for this, since two empty bands would otherwise seem to
    // line up.
    return -1;
}

// Asks the database directly, past the goal objects. Only title and deletion are looked at, so a
// goal in the trash still counts.
qint64 liveGoalsNamed(const QString &name)
{
    return SQLiteManager::countWithSql(QStringLiteral("select count(*) from zgoal where ztitle=? and zdeleted is null"), {name});
}

// The text's height and the view's document margins above and below it.
double notesHeightFor(const QVGoalEditWindowController &editor, const QString &text)
{
    // Depends on the description view's current width, so it needs an editor that is already laid
    // out. The result is neither rounded nor limited; the tests round it and hold it between 48
    // and 120.
    return heightWithWidth(text, editor.descView()->width() - 10, 12, false)
           + 2 * editor.descView()->document()->documentMargin();
}

} // namespace

// The tests share one database from initTestCase() to cleanupTestCase(), and most goals they store
// stay in it. Titles therefore differ from test to test, often by the data row's name, so that one
// test's goals do not disturb another's name checks or counts.
class TestGoalEditWindow : public QObject
{
    Q_OBJECT

    static std::unique_ptr<QVGoalEditWindowController> open(const GoalPtr &goal, Recorder *recorder = nullptr)
    {
        // The goal is set before the window is shown, so the tests see it as a user would on
        // opening. The caller owns the window. A recorder must be declared before the editor, so
        // that it is destroyed after it. The fixed position lets growthAndShrink() check that the
        // top edge stays at 100.
        auto editor = std::make_unique<QVGoalEditWindowController>();
        editor->setGoal(goal);
        editor->setWindowDelegate(recorder);
        editor->move(200, 100);
        editor->show();
        return editor;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(storeMainWindowBoxes());
        // Alerts are recorded instead of shown, so no test waits for someone to answer one.
        QVAlertUtils::setAlertViewClass<QuorvaTest::RecordingAlertView>();
    }
    void cleanupTestCase()
    {
        QVAlertUtils::setAlertViewClass(nullptr);
        // Undoes what the tests set globally: the alert class goes back to none and no current
        // database is left.
        QVDatabase::replaceCurrent(nullptr);
    }
    void init() { s_alerts.clear(); }

    // ---- Saving ----

    void saves_data()
    {
        QTest::addColumn<QString>("existing");   // "", "stored", "namesake", "deleted before", "deleted"
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("storedTitle");   // empty: nothing stored under the typed title
        QTest::addColumn<QString>("storedNotes");
        QTest::addColumn<bool>("stillOpen");
        // The limits are tried on both sides: 255 characters pass and 256 are refused for the
        // title, 10000 and 10001 for the description.
        const QString t255(255, QLatin1Char('t'));
        const QString t256(256, QLatin1Char('u'));
        const QString n10000(10000, QLatin1Char('n'));
        const QString titleLimit = QVStringWithFormat(QVLocalizedString("alert_msg_goal_fewer_chars_for_title"), {QVariant(255)});
        const QString notesLimit =
            QVStringWithFormat(QVLocalizedString("alert_msg_goal_fewer_chars_for_description_fmt"), {QVariant(10000)});
        const QString gone = QVLocalizedString("goal_not_exist");
        QTest::newRow("new") << "" << "Garden" << "" << QStringList{} << QStringList{"goal Garden 1", "closed"} << "Garden"
                             << "" << false;
        // The title's line break turns into a blank before trimming, giving "Car port". The
        // description loses only its outer white space: the break between "first" and "second"
        // stays.
        QTest::newRow("line breaks become blanks, both texts trimmed")
            << "" << " Car\nport \n" << "\n  first\nsecond  \n" << QStringList{}
            << QStringList{"goal Car port 1", "closed"} << "Car port" << "first\nsecond" << false;
        QTest::newRow("title of 255") << "" << t255 << "" << QStringList{} << QStringList{"goal " + t255.left(20) + " 1", "closed"}
                                      << t255 << "" << false;
        QTest::newRow("title of 256") << "" << t256 << "" << QStringList{titleLimit} << QStringList{} << "" << "" << true;
        // 10003 characters are typed, two blanks and a line break among them. The text is
        // accepted, so the limit must count what is left after trimming.
        QTest::newRow("description of 10000 after trimming")
            << "" << "Long notes" << "  " + n10000 + "\n" << QStringList{} << QStringList{"goal Long notes 1", "closed"}
            << "Long notes" << n10000 << false;
        QTest::newRow("description of 10001") << "" << "Longer notes" << n10000 + "m" << QStringList{notesLimit}
                                              << QStringList{} << "" << "" << true;
        QTest::newRow("stored goal") << "stored" << "Renamed" << "New notes" << QStringList{}
                                     << QStringList{"goal Renamed 2", "closed"} << "Renamed" << "New notes" << false;
        // The typed title already belongs to another goal. The window stays open and reports
        // nothing, and the number of goals with that title must not change.
        QTest::newRow("refused by the rules: stays open")
            << "namesake" << "Taken" << "" << QStringList{"tell " + QVLocalizedString("alert_msg_goal_use_another_name")}
            << QStringList{} << "" << "" << true;
        QTest::newRow("gone before opening: said, nothing stored, closed")
            << "deleted before" << "Back again" << "" << QStringList{gone} << QStringList{"closed"} << "" << "" << false;
        QTest::newRow("gone meanwhile: said, nothing stored, closed")
            << "deleted" << "Also back" << "" << QStringList{gone} << QStringList{"closed"} << "" << "" << false;
    }
    void saves()
    {
        QFETCH(QString, existing);
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QStringList, alerts);
        QFETCH(QStringList, calls);
        QFETCH(QString, storedTitle);
        QFETCH(QString, storedNotes);
        QFETCH(bool, stillOpen);
        // The title as Save would clean it, needed to look for it in the database. It repeats the
        // window's cleaning and has to change along with it.
        const QString typedTitle = stringByTrimWhiteSpaceAndNewLine(QString(title).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        // A goal that was never stored stands for a new one. In the namesake case it stays that
        // way: the stored goal is a different one that merely holds the title.
        GoalPtr goal = std::make_shared<Goal>();
        if (existing == QLatin1String("namesake")) {
            QVERIFY(storeGoal(typedTitle, 1));
        } else if (!existing.isEmpty()) {
            goal = storeGoal(QStringLiteral("Before %1").arg(QTest::currentDataTag()), 2);
            QVERIFY(goal);
            // "deleted before" removes the goal ahead of opening the window; "deleted" does so
            // further down, after typing and just before Save. Both must end alike.
            if (existing == QLatin1String("deleted before"))
                QVERIFY(QVDatabase::current()->dbGoal().markDeleted({goal}, QVDate::now()));
        }
        // Counted before saving, because it is not always zero: the namesake already has the
        // title, so there the count must stay at one.
        const qint64 before = liveGoalsNamed(typedTitle);
        Recorder recorder;
        QuorvaTest::RecordingAlertPresenter presenter;
        auto editor = open(goal, &recorder);
        editor->titleField()->setText(title);
        editor->descView()->setPlainText(notes);
        if (existing == QLatin1String("deleted"))
            QVERIFY(QVDatabase::current()->dbGoal().markDeleted({goal}, QVDate::now()));
        QTest::mouseClick(editor->saveBtn(), Qt::LeftButton);

        // Messages can arrive through the alert view or through the presenter. The two lists are
        // simply joined, view first, so the order across them would not show in a row that
        // expected several.
        QCOMPARE(s_alerts + presenter.shown(), alerts);
        QCOMPARE(recorder.calls, calls);
        QCOMPARE(editor->isVisible(), stillOpen);
        if (storedTitle.isEmpty()) {
            QCOMPARE(liveGoalsNamed(typedTitle), before);
        } else {
            // Exactly one match: a save must not leave a second goal under the same title, neither
            // for a new goal nor for a stored one.
            const QList<GoalPtr> found = QVDatabase::current()->dbGoal().findByName(storedTitle, true);
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first()->notes(), storedNotes);
        }
        if (stillOpen) {
            // What the user typed stays for another try.
            QCOMPARE(editor->titleField()->text(), title);
            QCOMPARE(editor->descView()->toPlainText(), notes);
        }
        if (existing.startsWith(QLatin1String("deleted"))) {
            // The gone goal is not brought back.
            QVERIFY(QVDatabase::current()->dbGoal().findById(goal->uuid())->deleted().isValid());
            QCOMPARE(liveGoalsNamed(goal->title()), 0);
        }
        if (existing == QLatin1String("stored"))
            QCOMPARE(goal->title(), QStringLiteral("Before stored goal"));   // edited on a copy
    }

    // Another computer trashed the goal and renamed it while the window was open (a sync wrote
    // it): only what the user changed is written, onto the goal as stored now, and what Save
    // trims where the stored goal still holds it as the window opened it.
    void saveOntoTheGoalAsStoredNow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("stored");   // "<title>|<notes>|<trashed>"
        // The title was left at "Run", so the other computer's "Run far" survives, while the typed
        // description replaces the stored one. The 1 at the end says the goal is still in the
        // trash: saving must not take it out.
        QTest::newRow("notes typed") << "Run" << "Twice a week" << "Run far|Twice a week|1";
        // Here both sides changed the title, and what the user typed wins over "Run far".
        QTest::newRow("title typed") << "Run a marathon" << "Slowly" << "Run a marathon|Slowly|1";
        // Typing nothing still trims "Slowly " to "Slowly", as the store holds the description
        // just as the window opened it. The title keeps the other computer's change.
        QTest::newRow("nothing typed") << "Run" << "Slowly" << "Run far|Slowly|1";
    }
    void saveOntoTheGoalAsStoredNow()
    {
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QString, stored);
        const GoalPtr goal = storeGoal(QStringLiteral("Run"), 3);
        QVERIFY(goal);
        // Stored with a space after it (another computer's way): the window shows it, Save
        // stores it trimmed as long as nobody changed it meanwhile.
        goal->setNotes(QStringLiteral("Slowly "));
        QVERIFY(QVDatabase::current()->dbGoal().save(goal, true));
        auto editor = open(goal);
        // Plays the other computer: it changes the title and the trash date in the store while the
        // window is open, and nothing tells the window about it.
        const GoalPtr meanwhile = QVDatabase::current()->dbGoal().findById(goal->uuid());
        meanwhile->setTitle(QStringLiteral("Run far"));
        meanwhile->setTrashed(QVDate::now());
        QVERIFY(QVDatabase::current()->dbGoal().save(meanwhile, true));
        editor->titleField()->setText(title);
        editor->descView()->setPlainText(notes);
        QTest::mouseClick(editor->saveBtn(), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        // Read from the store again after Save, so that the comparison covers what was really
        // written.
        const GoalPtr now = QVDatabase::current()->dbGoal().findById(goal->uuid());
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(now->title(), now->notes()).arg(int(now->trashed().isValid())), stored);
        // The next data row stores a goal called "Run" again, so this one is removed to let each
        // row start alike.
        QVERIFY(QVDatabase::current()->dbGoal().destroy(now));
    }

    // ---- Opening ----

    void opening_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("saveEnabled");
        // A new goal has no title yet, so typing starts there and Save is off. A stored goal
        // already has one, so Save is on and the description gets the focus.
        QTest::newRow("new: title focused, Save off") << false << "titleField" << false;
        QTest::newRow("stored: description focused") << true << "descView" << true;
    }
    void opening()
    {
        QFETCH(bool, stored);
        QFETCH(QString, focus);
        QFETCH(bool, saveEnabled);
        const GoalPtr goal = stored ? storeGoal(QStringLiteral("Open %1").arg(QTest::currentDataTag()), 3) : std::make_shared<Goal>();
        QVERIFY(goal);
        auto editor = open(goal);
        // The focus widget can be relied on only once the window is active; asked for earlier it
        // may be null.
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(editor->saveBtn()->isEnabled(), saveEnabled);
        QCOMPARE(editor->titleField()->text(), goal->title());
        // A new goal is edited directly, a stored one through a separate object. That is why the
        // goal passed in keeps its old title after a save, as saves() checks.
        QCOMPARE(editor->replicaGoal() == goal, !stored);
        QCOMPARE(editor->titleField()->placeholderText(), QVLocalizedString("new_goal"));
        // Framed by the window manager, as the task and project windows are.
        QVERIFY(!(editor->windowFlags() & Qt::FramelessWindowHint));
    }

    // Escape closes the window as Cancel does, from the title and from the description, and
    // stores nothing; Ctrl+Return saves as Save does from either, Return from the title only
    // (the description takes it as a line break).
    void keysCloseTheWindow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<bool>("closes");
        const int ctrl = int(Qt::ControlModifier);
        const int keypad = int(Qt::KeypadModifier);
        QTest::newRow("Escape in the title") << "titleField" << int(Qt::Key_Escape) << 0 << false << true;
        QTest::newRow("Escape in the description") << "descView" << int(Qt::Key_Escape) << 0 << false << true;
        QTest::newRow("Ctrl+Return in the title") << "titleField" << int(Qt::Key_Return) << ctrl << true << true;
        QTest::newRow("Ctrl+Return in the description") << "descView" << int(Qt::Key_Return) << ctrl << true << true;
        // The Enter key of the number pad comes with the keypad modifier, so it is sent that way
        // here: Save must not depend on Control being the only modifier.
        QTest::newRow("Ctrl+Enter in the description") << "descView" << int(Qt::Key_Enter) << (ctrl | keypad) << true << true;
        QTest::newRow("Return in the title") << "titleField" << int(Qt::Key_Return) << 0 << true << true;
        QTest::newRow("Enter in the title") << "titleField" << int(Qt::Key_Enter) << keypad << true << true;
        // The only row that neither saves nor closes: the key belongs to the text, so the recorder
        // must stay empty and the window visible.
        QTest::newRow("Return in the description") << "descView" << int(Qt::Key_Return) << 0 << false << false;
    }
    void keysCloseTheWindow()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, saves);
        QFETCH(bool, closes);
        Recorder recorder;
        auto editor = open(std::make_shared<Goal>(), &recorder);
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        // The data row's name makes the title unique, so the count at the end finds only a goal
        // stored by this row.
        const QString title = QStringLiteral("Keyed %1").arg(QString::fromLatin1(QTest::currentDataTag()));
        editor->titleField()->setText(title);
        QWidget *target = field == QLatin1String("titleField") ? static_cast<QWidget *>(editor->titleField())
                                                               : editor->descView();
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Builds the expected calls in the order they must come: first the report of the created
        // goal, then the closing. Escape leaves only "closed".
        QStringList calls;
        if (saves)
            calls << QStringLiteral("goal %1 %2").arg(title.left(20)).arg(int(EditTypeCreated));
        if (closes)
            calls << QStringLiteral("closed");
        QCOMPARE(editor->isVisible(), !closes);
        QCOMPARE(recorder.calls, calls);
        QCOMPARE(liveGoalsNamed(title), qint64(saves ? 1 : 0));
    }

    // The Notes placeholder starts under the title's placeholder, in the goal and the task
    // editors alike.
    void notesPlaceholderUnderTheTitle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("goal") << "goal";
        QTest::newRow("task") << "task";
    }
    void notesPlaceholderUnderTheTitle()
    {
        QFETCH(QString, kind);
        // Held by the base class, so the measuring below is the same code for both editors.
        std::unique_ptr<QVBaseEditWindowController> editor;
        if (kind == QLatin1String("goal")) {
            editor = open(std::make_shared<Goal>());
        } else {
            auto task = std::make_unique<QVTaskEditWindowController>();
            task->setTask(std::make_shared<Task>());
            task->show();
            editor = std::move(task);
        }
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // No caret in the picture.
        editor->titleField()->clearFocus();
        editor->descView()->clearFocus();
        const QImage picture = editor->grab().toImage();
        // The picture is in device pixels while widgets are placed in logical ones, so each
        // position and size is multiplied by this ratio.
        const qreal scale = picture.devicePixelRatio();
        // A strip 60 logical pixels wide from the field's left edge, placed in the window's
        // picture. At a ratio of 2, a field at x = 20 gives columns 40 to 159.
        const auto band = [&](QWidget *field, int height) {
            const QPoint at = field->mapTo(editor.get(), QPoint(0, 0));
            return QRect(QPoint(int(at.x() * scale), int(at.y() * scale)), QSize(int(60 * scale), int(height * scale)));
        };
        const int title = firstInkColumn(picture, band(editor->titleField(), editor->titleField()->height()));
        // Only the top 20 pixels of the description are searched, enough for where the placeholder
        // begins.
        const int notes = firstInkColumn(picture, band(editor->descView(), 20));
        QVERIFY(title >= 0 && notes >= 0);
        // One logical pixel of difference is allowed, which is two picture columns at a ratio of
        // 2.
        QVERIFY2(qAbs(title - notes) <= qRound(scale), qPrintable(QStringLiteral("title %1, notes %2").arg(title).arg(notes)));
    }

    // ---- Description area ----

    void growthAndShrink()
    {
        auto editor = open(std::make_shared<Goal>());
        // Sizes at rest, with an empty description of 48 pixels. Each later expectation is one of
        // these plus the growth beyond 48.
        const int height = editor->height();
        const int buttonsTop = editor->btnPanel()->y();
        QCOMPARE(editor->descView()->height(), QVGoalEditWindowController::NotesRestHeight);
        QString text;
        for (int line = 0; line < 12; ++line) {
            // The text ends in a line break each time, and the same string goes to the view and to
            // the measuring, so the empty last line counts in both.
            text += QStringLiteral("line %1\n").arg(line);
            editor->descView()->setPlainText(text);
            // Rounded after limiting. A measured 70.4 would give a description of 70, a window and
            // button row 22 further down, and a note panel of 82. Nothing waits between setting
            // the text and checking, so the window must resize while the text changes.
            const int notes = qRound(qBound(48.0, notesHeightFor(*editor, text), 120.0));
            QCOMPARE(editor->descView()->height(), notes);
            QCOMPARE(editor->height(), height + notes - 48);
            QCOMPARE(editor->btnPanel()->y(), buttonsTop + notes - 48);
            QCOMPARE(editor->notePanel()->height(), notes + 12);
            QCOMPARE(editor->y(), 100);   // the top edge stays
        }
        // Makes sure twelve lines were enough to reach the upper limit; otherwise the loop would
        // never have tested it.
        QCOMPARE(editor->descView()->height(), QVGoalEditWindowController::NotesMaxHeight);
        // Emptying the text must go straight back to the sizes at rest, with nothing left over
        // from the many steps of growth.
        editor->descView()->clear();
        QCOMPARE(editor->descView()->height(), 48);
        QCOMPARE(editor->height(), height);
        QCOMPARE(editor->btnPanel()->y(), buttonsTop);
    }

    // A stored goal opened again shows its whole description up to the notes' greatest height:
    // nothing of its last line is cut off.
    void reopenedDescriptionShowsWhole_data()
    {
        QTest::addColumn<int>("lines");
        for (int lines : {1, 3, 4, 5, 7})
            QTest::addRow("%d lines", lines) << lines;
    }
    void reopenedDescriptionShowsWhole()
    {
        QFETCH(int, lines);
        QStringList text;
        for (int line = 1; line <= lines; ++line)
            text << QStringLiteral("line %1").arg(line);
        GoalPtr goal = storeGoal(QStringLiteral("Reopened %1").arg(lines), 5);
        goal->setNotes(text.join(QLatin1Char('\n')));
        QVERIFY(QVDatabase::current()->dbGoal().save(goal));
        auto editor = open(goal);
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QVNotesTextView *notes = editor->descView();
        QCOMPARE(notes->toPlainText(), text.join(QLatin1Char('\n')));
        // The height the laid-out text asks for, compared with the viewport, the part that really
        // shows text. Comparing with the whole view could hide a last line cut off by its frame.
        const qreal needed = notes->document()->size().height();
        QVERIFY2(needed <= notes->viewport()->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(notes->viewport()->height())));
        // Opening must also leave the text at its top, not scrolled towards the end.
        QCOMPARE(notes->verticalScrollBar()->value(), 0);
    }

    // A goal opened with a long description grows once; typing on does not grow it again.
    void longDescriptionGrowsOnce()
    {
        const QString longNotes = QStringLiteral("step\n").repeated(5) + QStringLiteral("last");
        // An empty window supplies the height at rest and the description width to measure with.
        // It is released before the window under test opens.
        auto plain = open(std::make_shared<Goal>());
        const int restHeight = plain->height();
        const int needed = qRound(qBound(48.0, notesHeightFor(*plain, longNotes), 120.0));
        // Guards the test itself: if the six lines fitted into 48 pixels, nothing would grow and
        // the checks below would prove nothing.
        QVERIFY(needed > 48);
        plain.reset();

        GoalPtr goal = storeGoal(QStringLiteral("Long description"), 4);
        goal->setNotes(longNotes);
        QVERIFY(QVDatabase::current()->dbGoal().save(goal));
        auto editor = open(goal);
        QCOMPARE(editor->descView()->height(), needed);
        QCOMPARE(editor->height(), restHeight + needed - 48);
        // The caret goes to the end so that the typed letter turns "last" into "lasts". No line is
        // added, so the height needed stays the same.
        QTextCursor cursor = editor->descView()->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->descView()->setTextCursor(cursor);
        QTest::keyClick(editor->descView(), Qt::Key_S);
        QCOMPARE(editor->descView()->toPlainText(), longNotes + QLatin1Char('s'));
        // Typing makes the window work out its height again. Were the growth added to the present
        // height instead of the height at rest, the window would be taller by another needed - 48
        // here.
        QCOMPARE(editor->height(), restHeight + needed - 48);
    }

    // ---- Opening from the main window ----

    void factoryMakesGoalWindow()
    {
        QVDesktopContentFactory factory;
        Recorder recorder;
        // The parent owns the editor the factory makes and deletes it when the test ends, so the
        // test does not. The recorder is declared earlier and thus outlives both.
        QWidget parent;
        const GoalPtr goal = storeGoal(QStringLiteral("From factory"), 5);
        QWidget *made = factory.makeEditor(goal, &parent, QVEditorDelegates{&recorder, nullptr, nullptr, nullptr});
        auto *editor = qobject_cast<QVGoalEditWindowController *>(made);
        QVERIFY(editor);
        QCOMPARE(editor->parentWidget(), &parent);
        // goal() gives back the very object passed to the factory, unlike replicaGoal(), which
        // differs from it for a stored goal.
        QCOMPARE(editor->goal(), goal);
        QCOMPARE(editor->windowDelegate(), &recorder);
        QCOMPARE(editor->titleField()->text(), QStringLiteral("From factory"));
    }

    // Saves pictures of a filled and an empty window for people to look at. The test fails only if
    // storing, showing or grabbing fails; what the pictures show is not compared.
    void pictures()
    {
        const GoalPtr goal = storeGoal(QStringLiteral("Learn Spanish"), 6);
        goal->setNotes(QStringLiteral("Two lessons a week\nand a film on Sundays."));
        QVERIFY(QVDatabase::current()->dbGoal().save(goal));
        auto editor = open(goal);
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QVERIFY(ShellTest::grabToPng(editor.get(), QStringLiteral("goal-editor-existing")));
        auto fresh = open(std::make_shared<Goal>());
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        QVERIFY(ShellTest::grabToPng(fresh.get(), QStringLiteral("goal-editor-new")));
    }
};

QUORVA_TEST_MAIN(TestGoalEditWindow)

#include "tst_QVGoalEditWindowController_widgets.moc"
