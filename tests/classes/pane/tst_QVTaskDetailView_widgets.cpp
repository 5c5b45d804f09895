#include "QuorvaTest.h"

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "KWFont.h"
#include "Media.h"
#include "QVLinkOpener.h"
#include "QVNoteLinkOpener.h"
#include "QVAlertUtils.h"
#include "QVBizSubTask.h"
#include "QVDatabase.h"
#include "QVDBSubtask.h"
#include "QVSubtaskCellView.h"
#include "QVTaskDetailView.h"
#include "TaskLocalAttachment.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace {

// Records every height the view reports.
struct HeightRecorder : QVTaskDetailPartDelegate
{
    // Pairs of old and new height in the order they arrive. The first layout gives {0, h}, and a
    // refresh that changes nothing still appends {h, h}, so the size of the list counts reports,
    // not changes.
    QList<QPair<int, int>> reports;
    void taskDetailViewDidChangeHeight(QVTaskDetailPart *, int oldHeight, int newHeight) override
    {
        reports << qMakePair(oldHeight, newHeight);
    }
};

// The first line below the view, one more than QRect::bottom() would give, so the y of the next
// block minus this value is exactly the gap between them.
int bottomOf(const QWidget *view)
{
    return view->y() + view->height();
}

// Saves a subtask through the business layer and returns null when the save is refused, which lets
// a call stand directly inside QVERIFY. Both the task's uuid and its repeat number are copied,
// since storedTitles() looks subtasks up by the pair and would miss one that lacks either.
SubTaskPtr storedSubtask(const TaskPtr &task, const QString &title)
{
    auto subtask = std::make_shared<SubTask>();
    subtask->setTitle(title);
    subtask->setTaskId(task->uuid());
    subtask->setRepeatNo(task->repeatNo());
    return QVBizSubTask::sharedInstance().saveSubTask(subtask) ? subtask : nullptr;
}

// Asks the database and not the view, so a change that reached only the rows on screen shows up as
// a difference from shownTitles().
QStringList storedTitles(const TaskPtr &task)
{
    QStringList titles;
    for (const SubTaskPtr &subtask : QVDatabase::current()->dbSubTask().findByTaskId(task->uuid(), task->repeatNo()))
        titles << subtask->title();
    return titles;
}

// The add row is recognised by its subtask having no uuid, as it has not been saved, and is
// written as "+". A list with one stored subtask A therefore reads {"A", "+"}, or just {"A"} when
// the task is locked and has no add row.
QStringList shownTitles(const QVTaskDetailView &view)
{
    QStringList titles;
    for (const SubTaskPtr &subtask : view.subtasks())
        titles << (subtask->uuid().isEmpty() ? QStringLiteral("+") : subtask->title());
    return titles;
}

// Gives every note its own uuid so that several on one task stay distinct. Nothing is saved here:
// the note exists only in the object the test attaches to its task.
MediaPtr linkedNote(const QString &title)
{
    auto note = std::make_shared<Media>();
    note->setType(1);
    note->setTitle(title);
    note->setUuid(ShellTest::newUuid());
    return note;
}

// Records what would be opened.
struct RecordingDesktop : QVNoteLinkDesktop
{
    // One log for three kinds of call, told apart by prefix: a bare address was opened, "shown "
    // is a path given to the file manager, "asked " is a question. Sharing one list also lets a
    // test check that the question came before the opening.
    QStringList opened;
    bool openUrl(const QUrl &url) override
    {
        opened << url.toString();
        return true;
    }
    bool showInFileManager(const QString &path) override
    {
        opened << QStringLiteral("shown ") + path;
        return true;
    }
    // Keeps only the text after the question's last line break, so the test depends on the address
    // that ends the question and not on the wording above it. The reply is whatever the test put
    // in `answer`.
    bool confirm(const QString &question) override
    {
        opened << QStringLiteral("asked ") + question.section(QLatin1Char('\n'), -1);
        return answer;
    }
    // Messages to the user are left out of the log, so comparisons of `opened` see openings and
    // questions only.
    void tell(const QString &) override {}
    // The reply to confirm(); it has to be set before the click, and stays yes unless a test
    // changes it.
    bool answer = true;
};

// Clicks the first link whose text is `shown` in the text view.
bool clickLink(QTextBrowser *view, const QString &shown)
{
    const QTextCursor found = view->document()->find(shown);
    // A failed search gives a null cursor. Otherwise the cursor stands at the end of the match,
    // and charFormat() describes the character before it, so this checks that the last character
    // of the found text belongs to a link.
    if (found.isNull() || !found.charFormat().isAnchor())
        return false;
    QTextCursor inside(view->document());
    // One character into the match, so the click lands between its first two characters and not on
    // the edge where the link begins. cursorRect() is in viewport coordinates, which is why the
    // viewport gets the click.
    inside.setPosition(found.selectionStart() + 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(inside).center());
    return true;
}

} // namespace

// Qt Test runs the private slots below. A slot ending in _data supplies rows for the slot with the
// same name without that ending, and init() and cleanup() surround every row, so no row sees the
// subtasks of another.
class tst_QVTaskDetailView : public QObject
{
    Q_OBJECT

    QString m_path;
    // Owns the view made by show(), which is its child. Resetting or replacing it destroys that
    // view with its cells and editors, so pointers to them last only until the next show() or
    // cleanup().
    std::unique_ptr<QWidget> m_window;

    // A view 600 wide in a window of its own, showing `task`.
    QVTaskDetailView *show(const TaskPtr &task, HeightRecorder *heights = nullptr, QVItemEditDelegate *observer = nullptr)
    {
        // Replaces the window of an earlier call, so a view returned before is gone after this
        // line.
        m_window = std::make_unique<QWidget>();
        m_window->resize(640, 700);
        // The height starts at 0 and is left to the view, which is why the first reported pair
        // begins with 0.
        auto *view = new QVTaskDetailView(QRect(10, 10, 600, 0), m_window.get());
        // The delegates have to be in place before resetTask(), or the height report of the first
        // layout would be missed.
        view->setViewDelegate(heights, observer);
        view->resetTask(task);
        m_window->show();
        return view;
    }

    // Types into the editor of a row and presses Return.
    static void typeAndReturn(QVSubtaskCellView *cell, const QString &text)
    {
        // An edit that is already open is left as it is, so a caller can begin it, select the
        // whole title and have the typed text replace it. Empty text sends no keys at all, only
        // Return.
        if (!cell->isEditing())
            cell->beginEditing();
        QTest::keyClicks(cell->editor(), text);
        QTest::keyClick(cell->editor(), Qt::Key_Return);
    }

private Q_SLOTS:
    // Alerts are recorded instead of shown, so a refused change neither blocks the run on a dialog
    // nor goes unnoticed: the tests count the messages.
    void initTestCase() { QVAlertUtils::setAlertViewClass<QuorvaTest::RecordingAlertView>(); }
    void cleanupTestCase() { QVAlertUtils::setAlertViewClass(nullptr); }
    void init()
    {
        // A store is opened for each data row, not just once per test. The recorded alerts are
        // static and outlive a test, so they are cleared here too.
        m_path = RuleTest::openRuleStore();
        QVERIFY(!m_path.isEmpty());
        QuorvaTest::RecordingAlertView::messages().clear();
    }
    void cleanup()
    {
        // The window goes first because its view works on the store that the next line closes.
        m_window.reset();
        RuleTest::closeRuleStore();
    }

    // Where each block sits for each kind of task, what the view reports and where the
    // separator lies.
    void verticalLayout_data()
    {
        // An open task has one row more than it has subtasks, the add row; a trashed or archived
        // one has just its subtasks, so without any it has no rows. The text starts at 58 where
        // the check box and drag bar are visible, and at 16 for a trashed task, which hides both.
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("linkedNotes");
        QTest::addColumn<int>("subtasks");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("textLeft");
        QTest::addColumn<int>("rows");

        QTest::newRow("plain") << "" << 0 << 0 << "open" << 58 << 1;
        QTest::newRow("notes") << "Call before noon" << 0 << 0 << "open" << 58 << 1;
        QTest::newRow("linked notes") << "" << 1 << 0 << "open" << 58 << 1;
        QTest::newRow("notes and linked notes") << "Two lines\nof notes" << 3 << 0 << "open" << 58 << 1;
        QTest::newRow("subtasks") << "" << 0 << 2 << "open" << 58 << 3;
        QTest::newRow("trashed") << "" << 0 << 0 << "trashed" << 16 << 0;
        QTest::newRow("trashed with subtasks") << "Notes" << 0 << 2 << "trashed" << 16 << 2;
        QTest::newRow("archived") << "" << 0 << 0 << "archived" << 58 << 0;
        QTest::newRow("archived with subtasks") << "" << 1 << 1 << "archived" << 58 << 1;
    }
    void verticalLayout()
    {
        QFETCH(QString, notes);
        QFETCH(int, linkedNotes);
        QFETCH(int, subtasks);
        QFETCH(QString, state);
        QFETCH(int, textLeft);
        QFETCH(int, rows);

        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Pack for the trip"));
        QVERIFY(task);
        // Notes, linked notes and the state are set on the task object alone, which is enough
        // because the view is given that object. The subtasks are saved, since the view fetches
        // them from the store.
        task->setNotes(notes);
        QList<MediaPtr> medias;
        for (int i = 0; i < linkedNotes; ++i)
            medias << linkedNote(QStringLiteral("Note %1").arg(i));
        task->setMedias(medias);
        for (int i = 0; i < subtasks; ++i)
            QVERIFY(storedSubtask(task, QStringLiteral("Step %1").arg(i)));
        if (state == QLatin1String("trashed"))
            task->setTrashed(QVDate::now());
        if (state == QLatin1String("archived"))
            task->setArchived(QVDate::now());

        HeightRecorder heights;
        QVTaskDetailView *view = show(task, &heights);

        QCOMPARE(view->titleView()->x(), textLeft);
        QCOMPARE(view->titleView()->y(), 26);
        // 20 stays free on the right: 600 - 58 - 20 = 522 for an open or archived task, 600 - 16 -
        // 20 = 564 for a trashed one.
        QCOMPARE(view->titleView()->width(), 600 - textLeft - 20);
        QCOMPARE(view->checkBox()->isVisible(), state != QLatin1String("trashed"));
        QCOMPARE(view->dragBar()->isVisible(), state != QLatin1String("trashed"));
        QCOMPARE(view->checkBox()->isEnabled(), state == QLatin1String("open"));

        // The lowest block placed so far. Notes and linked notes are optional, so each gap is
        // measured from whatever block really lies above.
        const QWidget *lowest = view->titleView();
        QCOMPARE(view->notesView() != nullptr, !notes.isEmpty());
        if (view->notesView()) {
            QCOMPARE(view->notesView()->y(), bottomOf(view->titleView()) + 40);
            QCOMPARE(view->notesView()->x(), textLeft);
            lowest = view->notesView();
        }
        QCOMPARE(view->linkedNotesView()->isVisibleTo(view), linkedNotes > 0);
        if (linkedNotes > 0) {
            // Linked notes sit 30 below the notes, but 40 below the title when there are no notes,
            // the same distance the notes themselves would keep.
            QCOMPARE(view->linkedNotesView()->y(), bottomOf(lowest) + (view->notesView() ? 30 : 40));
            lowest = view->linkedNotesView();
        }

        const QVSubtaskTable *table = view->subtaskTable();
        QCOMPARE(table->y(), bottomOf(lowest) + 46);
        // The table is inset 4 from the text column and ends at the same right edge: from 62 it is
        // 518 wide, from 20 it is 560 wide.
        QCOMPARE(table->x(), textLeft + 4);
        QCOMPARE(table->width(), 600 - (textLeft + 4) - 20);
        QCOMPARE(view->subtasks().size(), rows);
        QCOMPARE(table->height(), 36 * rows);
        QCOMPARE(table->isEnabled(), state == QLatin1String("open"));
        QCOMPARE(view->hasAddRow(), state == QLatin1String("open"));
        // With rows the view ends 15 below the table: three rows make the table 108 high, so the
        // view ends 123 below the table's top. Without rows it ends 16 above the table's y, one
        // short of the separator line, which is not drawn then.
        QCOMPARE(view->height(), rows > 0 ? bottomOf(table) + 15 : table->y() - 16);
        QCOMPARE(view->separatorY(), table->y() - 15);
        QCOMPARE(view->drawsSeparator(), rows > 0);
        // Each row is drawn 2 shorter than its share of the table.
        for (int i = 0; i < rows; ++i) {
            QCOMPARE(view->cellAt(i)->y(), 36 * i);
            QCOMPARE(view->cellAt(i)->height(), 34);
        }

        // The whole first layout arrives as a single report, and showing the window adds none. The
        // refresh that follows must report again although the height is unchanged, so a delegate
        // can't take a report as proof of a change.
        QCOMPARE(heights.reports, (QList<QPair<int, int>>{{0, view->height()}}));
        view->refresh();
        QCOMPARE(heights.reports.size(), 2);
        QCOMPARE(heights.reports.last(), qMakePair(view->height(), view->height()));
    }

    void linkedNotesSize_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<QSize>("size");

        // A note is 30 high and rows are 10 apart. Three notes in two columns need two rows, 30 +
        // 10 + 30 = 70. One note still takes the full 550 of two columns, while a text column of
        // 200 leaves one column of that width, so two notes stack to 70.
        QTest::newRow("one note, two columns fit") << 1 << 600 << QSize(550, 30);
        QTest::newRow("three notes in 560") << 3 << 560 << QSize(550, 70);
        QTest::newRow("narrower than a note") << 2 << 200 << QSize(200, 70);
    }
    void linkedNotesSize()
    {
        QFETCH(int, notes);
        QFETCH(int, textWidth);
        QFETCH(QSize, size);
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Read"));
        QList<MediaPtr> medias;
        for (int i = 0; i < notes; ++i)
            medias << linkedNote(QStringLiteral("Note %1").arg(i));
        task->setMedias(medias);
        // The text column is the view's width less 58 on the left and 20 on the right.
        m_window = std::make_unique<QWidget>();
        // A text width of 600 needs a view 678 wide. The window is never shown here: resetTask()
        // alone must settle the size.
        auto *view = new QVTaskDetailView(QRect(0, 0, textWidth + 78, 0), m_window.get());
        view->resetTask(task);
        QCOMPARE(view->linkedNotesView()->size(), size);
    }

    // A row is at least 36 high; each further line of the title adds 22 (17 high, 5 apart).
    void rowHeight_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("height");
        QTest::newRow("empty") << 0 << 36;
        QTest::newRow("one line") << 1 << 36;
        QTest::newRow("two lines") << 2 << 57;
        QTest::newRow("three lines") << 3 << 79;
    }
    void rowHeight()
    {
        QFETCH(int, words);
        QFETCH(int, height);
        const QString word = QStringLiteral("Wallpaper");
        // Wide enough for one word and the space after it but not for two words, so each word
        // falls on a line of its own and the word count equals the line count. Measuring with the
        // font keeps this true whatever font the machine supplies.
        const int width = QFontMetrics(KWFont::systemFontOfSize(14)).horizontalAdvance(word + QLatin1Char(' ')) + 4;
        QStringList title;
        for (int i = 0; i < words; ++i)
            title << word;
        QCOMPARE(QVSubtaskCellView::heightOfTitle(title.join(QLatin1Char(' ')), width), height);
    }

    // The title never passes 255 characters, whichever way the text comes in.
    void titleLimit_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("startLength");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");

        // Every way in is tried at both edges: 254 characters plus one just fits, 255 plus one
        // must change nothing.
        for (const char *way : {"keys", "paste", "drop", "input method"}) {
            QTest::addRow("%s: to the limit", way) << way << 254 << "x" << 255;
            QTest::addRow("%s: past the limit", way) << way << 255 << "x" << 255;
        }
        // Typed keys stop at the limit; a paste, drop or commit is refused whole.
        QTest::newRow("keys: two past") << "keys" << 254 << "xy" << 255;
        QTest::newRow("paste: two past") << "paste" << 254 << "xy" << 254;
        QTest::newRow("drop: two past") << "drop" << 254 << "xy" << 254;
        QTest::newRow("input method: two past") << "input method" << 254 << "xy" << 254;
    }
    void titleLimit()
    {
        QFETCH(QString, way);
        QFETCH(int, startLength);
        QFETCH(QString, text);
        QFETCH(int, length);

        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Limits"));
        QVERIFY(storedSubtask(task, QString(startLength, QLatin1Char('a'))));
        QVTaskDetailView *view = show(task);
        QVSubtaskCellView *cell = view->cellAt(0);
        cell->beginEditing();
        QVSubtaskTitleEditor *editor = cell->editor();
        QVERIFY(editor);
        // Puts the caret after the title and drops any selection, so the text is added to the
        // title and does not replace part of it.
        editor->moveCursor(QTextCursor::End);
        if (way == QLatin1String("keys")) {
            QTest::keyClicks(editor, text);
        } else if (way == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setText(text);
            editor->paste();
        } else if (way == QLatin1String("drop")) {
            // The events below keep only a pointer to this data, so it has to live until the drop
            // has been handled.
            QMimeData data;
            data.setText(text);
            const QPointF at = editor->cursorRect().center();
            // A drop is preceded by an enter event, as in a real drag. Both go to the viewport,
            // which is where a scroll area receives its drag events.
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(editor->viewport(), &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(editor->viewport(), &drop);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            // Input method events go to the editor itself, unlike the drag events above.
            QCoreApplication::sendEvent(editor, &commit);
        }
        QCOMPARE(editor->toPlainText().size(), length);
    }

    // Blank edits keep the title; Return in the add row stores a subtask above it and keeps
    // typing in the add row.
    void editingTitles()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Garden"));
        QVERIFY(storedSubtask(task, QStringLiteral("Rake")));
        QuorvaTest::RecordingObserver observer;
        HeightRecorder heights;
        QVTaskDetailView *view = show(task, &heights, &observer);

        // Return with nothing typed: the edit closes on the unchanged title.
        typeAndReturn(view->cellAt(0), QString());
        view->cellAt(0)->beginEditing();
        // With all of the title selected, the three spaces replace "Rake" and the editor holds
        // only blanks when Return comes.
        view->cellAt(0)->editor()->selectAll();
        typeAndReturn(view->cellAt(0), QStringLiteral("   "));
        QVERIFY(!view->cellAt(0)->isEditing());
        QCOMPARE(storedTitles(task), QStringList{"Rake"});
        QCOMPARE(view->subtasks().first()->title(), QStringLiteral("Rake"));

        QVSubtaskCellView *add = view->cellAt(1);
        QCOMPARE(add->type(), QVSubtaskCellView::AddRow);
        // The blanks around the text are trimmed before it is stored, while those between the
        // words stay.
        typeAndReturn(add, QStringLiteral("  Mow the lawn "));
        QCOMPARE(storedTitles(task), (QStringList{"Rake", "Mow the lawn"}));
        QCOMPARE(shownTitles(*view), (QStringList{"Rake", "Mow the lawn", "+"}));
        QVERIFY(add->isEditing());
        QVERIFY(add->editor()->toPlainText().isEmpty());
        QVERIFY(view->isEditing());
        QCOMPARE(view->subtaskTable()->height(), 3 * 36);
        QCOMPARE(heights.reports.last().second, view->height());
        // The add row keeps its cell object and moves down from row 1 to row 2. The pointer taken
        // before the save stays good, and the open editor goes with the cell.
        QCOMPARE(view->cellAt(2), add);
        QCOMPARE(add->y(), 2 * 36);

        // Return on an empty add row ends the edit and creates nothing.
        QTest::keyClick(add->editor(), Qt::Key_Return);
        QVERIFY(!add->isEditing());
        QVERIFY(!view->isEditing());
        QCOMPARE(storedTitles(task).size(), 2);
        // The task had a stored subtask from the start, so the save here was not its first and the
        // observer hears nothing.
        QVERIFY(observer.edits.isEmpty());
    }

    // Return ends the edit of a subtask in whatever window holds the row.
    void returnEndsEditInOwnWindow()
    {
        // The window is the plain widget made by show(), so closing the edit can't depend on any
        // window class of the application.
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Plan"));
        QVERIFY(storedSubtask(task, QStringLiteral("Draft")));
        QVTaskDetailView *view = show(task);
        QVSubtaskCellView *cell = view->cellAt(0);
        cell->beginEditing();
        cell->editor()->selectAll();
        typeAndReturn(cell, QStringLiteral("Final draft"));
        QVERIFY(!cell->isEditing());
        QVERIFY(!view->isEditing());
        QCOMPARE(storedTitles(task), QStringList{"Final draft"});
    }

    // The first subtask saved and the last one deleted are told; nothing else is.
    void editTypesOfFirstSaveAndLastDelete()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Move house"));
        QuorvaTest::RecordingObserver observer;
        QVTaskDetailView *view = show(task, nullptr, &observer);

        // The task has no subtasks yet, so row 0 is the add row.
        typeAndReturn(view->cellAt(0), QStringLiteral("Boxes"));
        QCOMPARE(observer.edits, QStringList{"task Move house 17"});
        // The first save pushed the add row to row 1 with its edit still open, so the keys go
        // straight to its editor without beginEditing().
        QTest::keyClicks(view->cellAt(1)->editor(), QStringLiteral("Van"));
        QTest::keyClick(view->cellAt(1)->editor(), Qt::Key_Return);
        QCOMPARE(observer.edits.size(), 1);

        // "Van" remains after this delete, so no edit is told; only the next one empties the list.
        view->deleteSubtaskAtRow(0);
        QCOMPARE(shownTitles(*view), (QStringList{"Van", "+"}));
        QCOMPARE(observer.edits.size(), 1);
        view->deleteSubtaskAtRow(0);
        QCOMPARE(shownTitles(*view), QStringList{"+"});
        QCOMPARE(observer.edits, (QStringList{"task Move house 17", "task Move house 18"}));
        // The add row outlives the last subtask, so the table shrinks to one row of 36 and not to
        // nothing.
        QCOMPARE(view->subtaskTable()->height(), 36);
        QVERIFY(storedTitles(task).isEmpty());
    }

    // A delete or a tick that the store refuses leaves the row and the tick as they were.
    void refusedChangesKeepRows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("delete") << "delete";
        QTest::newRow("tick") << "tick";
    }
    void refusedChangesKeepRows()
    {
        QFETCH(QString, change);
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Taxes"));
        QVERIFY(storedSubtask(task, QStringLiteral("Receipts")));
        QVTaskDetailView *view = show(task);
        // Comes after the subtask is stored and the view shown, because from here on the store
        // turns changes down.
        RuleTest::refuseOperations(m_path);

        QVSubtaskCellView *cell = view->cellAt(0);
        if (change == QLatin1String("delete")) {
            view->deleteSubtaskAtRow(0);
            QCOMPARE(shownTitles(*view), (QStringList{"Receipts", "+"}));
            // The very same cell must still be there, and the subtask in memory must not keep a
            // deletion date from the refused attempt.
            QCOMPARE(view->cellAt(0), cell);
            QVERIFY(view->subtasks().first()->deleted().isNull());
        } else {
            QTest::mouseClick(cell->checkBox(), Qt::LeftButton);
            // The click itself toggles the box, so after the refusal it has to be set back;
            // otherwise it would show a completion that was never stored.
            QVERIFY(!cell->checkBox()->isChecked());
            QVERIFY(view->subtasks().first()->completed().isNull());
        }
        QCOMPARE(storedTitles(task), QStringList{"Receipts"});
        // One refused change gives one alert, neither silence nor a repeat.
        QCOMPARE(QuorvaTest::RecordingAlertView::messages().size(), 1);
    }

    void tickStoresCompletion()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Taxes"));
        const SubTaskPtr subtask = storedSubtask(task, QStringLiteral("Receipts"));
        QVTaskDetailView *view = show(task);
        QTest::mouseClick(view->cellAt(0)->checkBox(), Qt::LeftButton);
        QVERIFY(view->cellAt(0)->checkBox()->isChecked());
        // The subtask is fetched anew by its uuid, so the check concerns what was written and not
        // the object the view holds.
        QVERIFY(QVDatabase::current()->dbSubTask().findById(subtask->uuid())->completed().isValid());
    }

    // Which drops the list takes and where the subtask lands: rows are gaps 0 … 4 among
    // A, B, C and the add row.
    void drops_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("order");

        const QStringList unchanged{"A", "B", "C"};
        // Gaps are counted with the dragged row still in place. The gaps above and below A, 0 and
        // 1, both leave the order alone yet are accepted. Gap 2 lies after B, so A taken from row
        // 0 lands between B and C: B, A, C.
        QTest::newRow("onto its own place") << "this list" << 0 << 0 << true << unchanged;
        QTest::newRow("just below itself") << "this list" << 0 << 1 << true << unchanged;
        QTest::newRow("down one") << "this list" << 0 << 2 << true << QStringList{"B", "A", "C"};
        QTest::newRow("to the end, before the add row") << "this list" << 0 << 3 << true << QStringList{"B", "C", "A"};
        // Gap 4 lies below the add row, which has to stay last, so gap 3 is the lowest one that
        // accepts a subtask.
        QTest::newRow("after the add row") << "this list" << 0 << 4 << false << unchanged;
        QTest::newRow("last to first") << "this list" << 2 << 0 << true << QStringList{"C", "A", "B"};
        QTest::newRow("up one") << "this list" << 2 << 1 << true << QStringList{"A", "C", "B"};
        QTest::newRow("from another task") << "other task" << 0 << 1 << false << unchanged;
        QTest::newRow("same uuid from another list") << "other list" << 0 << 2 << false << unchanged;
        QTest::newRow("plain text") << "text" << 0 << 1 << false << unchanged;
    }
    void drops()
    {
        QFETCH(QString, source);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, taken);
        QFETCH(QStringList, order);

        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Trip"));
        for (const char *title : {"A", "B", "C"})
            QVERIFY(storedSubtask(task, QString::fromLatin1(title)));
        const TaskPtr other = RuleTest::storedTask(QStringLiteral("Other"));
        QVERIFY(storedSubtask(other, QStringLiteral("X")));
        QVTaskDetailView *view = show(task);
        // These two views are never shown and only supply drag data. One shows a different task;
        // the other shows the same task, so its data names the same subtask uuid but comes from a
        // different list.
        QVTaskDetailView otherTask(QRect(0, 0, 600, 0));
        otherTask.resetTask(other);
        QVTaskDetailView otherList(QRect(0, 0, 600, 0));
        otherList.resetTask(task);

        std::unique_ptr<QMimeData> data;
        // mimeDataForRow() hands over ownership, hence the unique_ptr, which also keeps the data
        // alive through all the events below.
        if (source == QLatin1String("this list"))
            data.reset(view->mimeDataForRow(from));
        else if (source == QLatin1String("other task"))
            data.reset(otherTask.mimeDataForRow(from));
        else if (source == QLatin1String("other list"))
            data.reset(otherList.mimeDataForRow(from));
        else {
            data = std::make_unique<QMimeData>();
            // The uuid is a real one from this list but travels as plain text, so matching an id
            // is not enough for a drop to be taken.
            data->setText(view->subtasks()[from]->uuid());
        }
        QVERIFY(data);

        // Through the list's own drop events, at the gap's place.
        const QList<int> heights = view->rowHeights();
        // Adds up the rows above the gap to get its y. Gap 2 lies at 36 + 36 = 72.
        int y = 0;
        for (int i = 0; i < to; ++i)
            y += heights[i];
        // Aims 2 below the gap's line, in the top part of the row beneath it: gap 2 gives 74. Gap
        // 4 has no row beneath it, so the point is 2 above the end of the table, 144 - 2 = 142.
        const QPointF at(40, to < heights.size() ? y + 2 : y - 2);
        QCOMPARE(view->subtaskTable()->proposedRowAt(int(at.y())), qMin(to, int(heights.size())));
        // The rule is asked directly first, then again through the events, so the answer and the
        // list's event handling have to agree.
        QCOMPARE(view->validateDrop(data.get(), to) != Qt::IgnoreAction, taken);
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->subtaskTable(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->subtaskTable(), &move);
        QCOMPARE(move.isAccepted(), taken);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->subtaskTable(), &drop);
        QCOMPARE(drop.isAccepted(), taken);

        QCOMPARE(shownTitles(*view), order + QStringList{"+"});
        QCOMPARE(storedTitles(task), order);
        // After the drop the cells must be back at even steps of 36, the add row last.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(view->cellAt(i)->y(), 36 * i);
    }

    // Row 1 is the add row and yields neither drag data nor a menu. Row 0 has a menu with a single
    // action, and triggering it has to delete the subtask from the store. The menus are made
    // without a parent, so the test owns them.
    void addRowIsNeitherDraggedNorDeleted()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Trip"));
        QVERIFY(storedSubtask(task, QStringLiteral("A")));
        QVTaskDetailView *view = show(task);
        QVERIFY(!view->mimeDataForRow(1));
        std::unique_ptr<QMenu> none(view->menuForRow(1, nullptr));
        QVERIFY(!none);
        std::unique_ptr<QMenu> menu(view->menuForRow(0, nullptr));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        QVERIFY(storedTitles(task).isEmpty());
    }

    void lockedTaskRefusesEdits_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("trashed") << "trashed";
        QTest::newRow("archived") << "archived";
    }
    void lockedTaskRefusesEdits()
    {
        QFETCH(QString, state);
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Old"));
        QVERIFY(storedSubtask(task, QStringLiteral("Step")));
        QVERIFY(storedSubtask(task, QStringLiteral("Next step")));
        (state == QLatin1String("trashed") ? task->setTrashed(QVDate::now()) : task->setArchived(QVDate::now()));
        // The state is saved as well, so the stored task agrees with the object the view is given.
        // The subtasks were stored before it, while the task was still open.
        QVERIFY(QVBizTask::sharedInstance().save(task));
        QVTaskDetailView *view = show(task);
        QVSubtaskCellView *cell = view->cellAt(0);
        QVERIFY(!cell->checkBox()->isEnabled());
        QVERIFY(cell->checkBox()->isDimmed());
        std::unique_ptr<QMenu> menu(view->menuForRow(0, nullptr));
        QVERIFY(!menu);
        // The delete and the typing are tried in spite of the lock, bypassing the missing menu;
        // the stored titles at the end must show that neither had any effect.
        view->deleteSubtaskAtRow(0);
        cell->beginEditing();
        QTest::keyClicks(cell->editor(), QStringLiteral("x"));
        QTest::keyClick(cell->editor(), Qt::Key_Return);
        QVERIFY(!view->isEditing());
        // Moving row 1 to gap 0 would really change the order, and an open task would take it, so
        // the refusal comes from the lock.
        std::unique_ptr<QMimeData> data(view->mimeDataForRow(1));
        QCOMPARE(view->validateDrop(data.get(), 0), Qt::IgnoreAction);
        QCOMPARE(storedTitles(task), (QStringList{"Step", "Next step"}));
    }

    // A half-typed subtask survives a reset of the same task, not a change of task.
    void halfTypedSubtaskFollowsTheTask()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("One"));
        const TaskPtr other = RuleTest::storedTask(QStringLiteral("Two"));
        QVTaskDetailView *view = show(task);
        view->cellAt(0)->beginEditing();
        QTest::keyClicks(view->cellAt(0)->editor(), QStringLiteral("Half"));
        view->resetTask(task);
        // The text was never confirmed with Return, so it lives only in the unsaved subtask of the
        // add row. The reset of the same task has to carry that over, and the switch to another
        // task has to start with an empty one.
        QCOMPARE(view->addedSubtaskInEditing()->title(), QStringLiteral("Half"));
        view->resetTask(other);
        QVERIFY(view->addedSubtaskInEditing()->title().isEmpty());
    }

    // While a title is typed, a refresh of the same task (a sync pass that brought another
    // computer's subtasks) shows the stored rows around the row being typed in, which keeps its
    // editor, text and focus; a stored row removed meanwhile takes its edit with it.
    void rowsStoredElsewhereShowWhileTyping_data()
    {
        QTest::addColumn<int>("editedRow");
        QTest::addColumn<QStringList>("shown");
        // Before the refresh the rows are Rake, Weed and the add row, so these numbers pick which
        // of the three is being edited. The list shown afterwards is the same in all cases: a
        // half-typed title is not part of it until Return.
        QTest::newRow("add row") << 2 << QStringList{"Weed", "Mow", "+"};
        QTest::newRow("stored row") << 1 << QStringList{"Weed", "Mow", "+"};
        QTest::newRow("row removed elsewhere") << 0 << QStringList{"Weed", "Mow", "+"};
    }
    void rowsStoredElsewhereShowWhileTyping()
    {
        QFETCH(int, editedRow);
        QFETCH(QStringList, shown);
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Garden"));
        const SubTaskPtr rake = storedSubtask(task, QStringLiteral("Rake"));
        QVERIFY(rake && storedSubtask(task, QStringLiteral("Weed")));
        QVTaskDetailView *view = show(task);
        QVSubtaskCellView *edited = view->cellAt(editedRow);
        edited->beginEditing();
        edited->editor()->selectAll();
        QTest::keyClicks(edited->editor(), QStringLiteral("Half"));
        QVERIFY(view->isEditing());

        // Both changes are made behind the view's back: one row goes and one comes, so the count
        // stays three while the places shift.
        QVERIFY(QVDatabase::current()->dbSubTask().destroy(rake));
        QVERIFY(storedSubtask(task, QStringLiteral("Mow")));
        // The task is looked up again, so the view has to recognise it by identity and not by
        // being handed the object it already has.
        view->resetTask(QVDatabase::current()->dbTask().findById(task->uuid(), task->repeatNo()));

        QCOMPARE(shownTitles(*view), shown);
        QCOMPARE(view->subtaskTable()->height(), 3 * 36);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(view->cellAt(row)->y(), row * 36);
        // The edited row was Rake, which is gone. Its edit ends without storing "Half", and the
        // cell pointer taken earlier is not used again.
        if (editedRow == 0) {
            QVERIFY(!view->isEditing());
            QCOMPARE(storedTitles(task), (QStringList{"Weed", "Mow"}));
            return;
        }
        // With Rake gone from above it, Weed moves from row 1 to row 0. The add row stays at 2,
        // because the new Mow makes up for the removed Rake.
        QVSubtaskCellView *kept = view->cellAt(editedRow == 2 ? 2 : 0);
        QCOMPARE(kept, edited);
        QVERIFY(kept->isEditing());
        QCOMPARE(kept->editor()->toPlainText(), QStringLiteral("Half"));
        // The edit must still work after the move: Return in the add row appends "Half" as a third
        // subtask, while in the stored row it renames Weed and leaves two.
        QTest::keyClick(kept->editor(), Qt::Key_Return);
        QCOMPARE(storedTitles(task),
                 editedRow == 2 ? (QStringList{"Weed", "Mow", "Half"}) : (QStringList{"Half", "Mow"}));
    }

    // Notes show a local attachment's bracketed title as a link to it, the first one only.
    void attachmentLinks()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Report"));
        // Three cases in one text: the first mention becomes a link and loses its brackets, the
        // repeat keeps them, and a name without an attachment stays as typed.
        task->setNotes(QStringLiteral("See [draft.pdf] and [draft.pdf] and [missing]"));
        auto attachment = std::make_shared<TaskLocalAttachment>();
        attachment->setTitle(QStringLiteral("draft.pdf"));
        attachment->setLinkURL(QStringLiteral("file:///tmp/draft.pdf"));
        task->setLocalAttachments({attachment});
        QVTaskDetailView *view = show(task);
        auto *notes = qobject_cast<QTextBrowser *>(view->notesView());
        QVERIFY(notes);
        QCOMPARE(notes->toPlainText(), QStringLiteral("See draft.pdf and [draft.pdf] and [missing]"));
        QVERIFY(notes->toHtml().contains(QStringLiteral("href=\"file:///tmp/draft.pdf\"")));
    }

    // Addresses in the title and notes are links; a click goes through the one opener, which
    // opens web and mail addresses and refuses other schemes.
    void titleAndNotesLinks()
    {
        const auto desktop = std::make_shared<RecordingDesktop>();
        // The opener is shared by the whole process, so the recorder is taken out again at the
        // end. The test holds its own shared pointer to read the log.
        QVLinkOpener::installDesktop(desktop);
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Read https://example.com/a today"));
        task->setNotes(QStringLiteral("Ask ann@example.com or javascript:alert(1)"));
        QVTaskDetailView *view = show(task);
        auto *title = qobject_cast<QTextBrowser *>(view->titleView());
        auto *notes = qobject_cast<QTextBrowser *>(view->notesView());
        // Linking must not alter the visible text, so the title reads exactly as stored.
        QCOMPARE(title->toPlainText(), task->title());
        QVERIFY(title->toHtml().contains(QStringLiteral("href=\"https://example.com/a\"")));
        QVERIFY(notes->toHtml().contains(QStringLiteral("href=\"mailto:ann@example.com\"")));
        QVERIFY(!notes->toHtml().contains(QStringLiteral("href=\"javascript")));
        // The signal is sent by hand, not by a click, because the javascript address is not a link
        // in the notes and could not be clicked. The opener must refuse it even so, which leaves
        // one entry in the log.
        Q_EMIT title->anchorClicked(QUrl(QStringLiteral("https://example.com/a")));
        Q_EMIT notes->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
        QCOMPARE(desktop->opened, QStringList{"https://example.com/a"});
        QVLinkOpener::installDesktop(nullptr);
    }

    // A click on a link of the notes: a file opens in its application only when it is an
    // attachment the user added, any other file is shown in the file manager; every link of a
    // task someone sent is asked about first and left alone when the user says no.
    void linkClicksByOrigin_data()
    {
        QTest::addColumn<bool>("received");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("shown");   // the link's text
        QTest::addColumn<QStringList>("calls");   // "$A" the attached file, "$O" the other one
        // The user's own attachment is opened by address, but the same file on a received task is
        // only shown in the file manager, and only after a yes. Web addresses are opened in both
        // cases, a received one after the question.
        QTest::newRow("own attachment") << false << true << "draft.txt" << QStringList{"file://$A"};
        QTest::newRow("own file address") << false << true << "file://" << QStringList{"shown $O"};
        QTest::newRow("own web address") << false << true << "https://" << QStringList{"https://example.com/x"};
        QTest::newRow("received attachment") << true << true << "draft.txt" << QStringList{"asked file://$A", "shown $A"};
        QTest::newRow("received file address") << true << true << "file://" << QStringList{"asked file://$O", "shown $O"};
        QTest::newRow("received file address, no") << true << false << "file://" << QStringList{"asked file://$O"};
        QTest::newRow("received web address") << true << true << "https://"
                                              << QStringList{"asked https://example.com/x", "https://example.com/x"};
        QTest::newRow("received web address, no") << true << false << "https://" << QStringList{"asked https://example.com/x"};
    }
    void linkClicksByOrigin()
    {
        QFETCH(bool, received);
        QFETCH(bool, answer);
        QFETCH(QString, shown);
        QFETCH(QStringList, calls);
        const QDir home(QuorvaTest::homeDirectory());
        const QString attached = home.filePath(QStringLiteral("draft.txt"));
        const QString other = home.filePath(QStringLiteral("other.jar"));
        // Creates both files empty, so the addresses in the notes name files that exist.
        for (const QString &path : {attached, other}) {
            QFile made(path);
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        calls.replaceInStrings(QStringLiteral("$A"), attached);
        calls.replaceInStrings(QStringLiteral("$O"), other);

        const auto desktop = std::make_shared<RecordingDesktop>();
        desktop->answer = answer;
        QVLinkOpener::installDesktop(desktop);
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Look at these"));
        task->setNotes(QStringLiteral("[draft.txt] and %1 and https://example.com/x").arg(QUrl::fromLocalFile(other).toString()));
        auto attachment = std::make_shared<TaskLocalAttachment>();
        attachment->setTitle(QStringLiteral("draft.txt"));
        attachment->setLinkURL(QUrl::fromLocalFile(attached).toString());
        task->setLocalAttachments({attachment});
        // A sender address is all that marks the task as one someone sent.
        if (received)
            task->setSenderEmail(QStringLiteral("ann@example.com"));
        QVTaskDetailView *view = show(task);
        // The click is aimed by the position of the text, so the window has to be on screen and
        // laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto *notes = qobject_cast<QTextBrowser *>(view->notesView());
        QVERIFY(notes);
        QVERIFY(clickLink(notes, shown));
        QCOMPARE(desktop->opened, calls);
        QVLinkOpener::installDesktop(nullptr);
    }

    // Produces one picture each for an open, a trashed and an archived task. The test asks only
    // that grabToPng() succeeds; how they look is left to whoever opens them.
    void pictures()
    {
        const TaskPtr rich = RuleTest::storedTask(QStringLiteral("Prepare the quarterly report for the board"));
        rich->setNotes(QStringLiteral("Figures from finance first.\nThen the summary."));
        rich->setMedias({linkedNote(QStringLiteral("Budget 2027")), linkedNote(QStringLiteral("Minutes"))});
        QVERIFY(storedSubtask(rich, QStringLiteral("Collect figures")));
        const SubTaskPtr done = storedSubtask(rich, QStringLiteral("Book the room"));
        // One subtask is completed, so the pictures contain a ticked row beside an open one.
        QVERIFY(QVBizSubTask::sharedInstance().completeSubTask(done));
        for (const QString &state : {QStringLiteral("rich"), QStringLiteral("trashed"), QStringLiteral("archived")}) {
            if (state == QLatin1String("trashed"))
                rich->setTrashed(QVDate::now());
            if (state == QLatin1String("archived")) {
                // The same task passes through all three states, so the trash date from the
                // previous round is cleared with a null date before the archive date is set.
                rich->setTrashed(QVDate());
                rich->setArchived(QVDate::now());
            }
            QVTaskDetailView *view = show(rich);
            // Leaves a margin of 10 on every side: the view sits at 10, 10 and is 600 wide, so 620
            // across, and its height plus 20 down.
            m_window->resize(620, view->height() + 20);
            QVERIFY(ShellTest::grabToPng(m_window.get(), QStringLiteral("taskdetail-%1").arg(state)));
        }
    }
};

// The test class is defined in a source file and not in a header, so the generated .moc has to be
// included below for Q_OBJECT to link.
QUORVA_TEST_MAIN(tst_QVTaskDetailView)
#include "tst_QVTaskDetailView_widgets.moc"
