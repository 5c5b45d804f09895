// The project edit window: the new and existing forms, box and date picks with what they do to
// the start and status (the date menu beside the box list included), saves and what they store,
// say and tell, a project deleted meanwhile, the focus order, the notes area's growth, the
// window going while its popups are open, the program's factory, and pictures of the window.

#include "MainWindowTestFakes.h"

#include "KWAlertView.h"
#include "KXMoveableWindow.h"
#include "QVAlertUtils.h"
#include "QVDesktopContentFactory.h"
#include "QVDropWindowManager.h"
#include "QVLocalizedString.h"
#include "QVNameCompletion.h"
#include "QVNotesTextView.h"
#include "QVProjectEditWindowController.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"
#include "QuorvaTestAlerts.h"
#include "SQLiteManager.h"

#include <QTextDocument>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

using namespace MainWindowTest;

namespace {

// The notes' height for a text: the text's own and the view's document margins above and below.
double notesHeightFor(const QVProjectEditWindowController &editor, const QString &text)
{
    // The text is measured 10 pixels narrower than the view. notesGrowth() compares the rounded
    // sum for equality with the view's real height, so this must stay in step with the window's
    // own calculation.
    return heightWithWidth(text, editor.descView()->width() - 10, 12, false)
           + 2 * editor.descView()->document()->documentMargin();
}

// The list is shared by all tests, so init() empties it before each test function and each data
// row; otherwise one row's messages would show up in the next comparison.
QStringList &s_alerts = QuorvaTest::RecordingAlertView::messages();

// What the window tells its opener, in order.
class Recorder : public QVItemEditorWindowDelegate
{
public:
    // saves() compares the whole list, so an extra, absent or reordered call fails the row.
    QStringList calls;
    void editorDidEditItem(QWidget *, const QVObjectPtr &item, EditType editType) override
    {
        // The cast that succeeds gives the label, and the number is the edit type as an integer:
        // the rows expect 1 for something newly made and 2 for a project that was stored before.
        // An item that is neither a project nor a context leaves no entry.
        if (const auto project = std::dynamic_pointer_cast<Project>(item))
            calls << QStringLiteral("project %1 %2").arg(project->title()).arg(int(editType));
        else if (const auto context = std::dynamic_pointer_cast<Context>(item))
            calls << QStringLiteral("context %1 %2").arg(context->title()).arg(int(editType));
    }
    void editorWindowDidResign(QWidget *) override { calls << QStringLiteral("closed"); }
};

QVDate day(int y, int m, int d)
{
    return localDate(y, m, d);
}

// Today is 10 March 2026 in these tests.
const QVDate today = day(2026, 3, 10);

// Rows with a deletion date are left out. Completed projects still count, which is why saves()
// compares the count before and after a click and not with zero.
qint64 liveProjectsNamed(const QString &name)
{
    return SQLiteManager::countWithSql(QStringLiteral("select count(*) from zproject where zname=? and zdeleted is null"), {name});
}

// Unlike the project count, this does not look at a deletion date: a context counts for as long as
// its row exists.
qint64 contextsNamed(const QString &name)
{
    return SQLiteManager::countWithSql(QStringLiteral("select count(*) from zcontext where zname=?"), {name});
}

// The row of a box depends on which boxes the picker lists, so tests ask by type. The callers pass
// the result straight to selectRow(), so the type they ask for has to be in the list; -1 would
// select nothing useful.
int rowOfBox(QVBoxPickerViewController *picker, qint32 type)
{
    for (int row = 0; row < picker->rowCount(); ++row) {
        if (picker->boxTypeForRow(row) == type)
            return row;
    }
    return -1;
}

// A null window counts as not visible, so a manager without a popup window and one with a hidden
// window give the same answer.
bool visible(QWidget *window)
{
    return window && window->isVisible();
}

// Every value other than active reads as "inactive".
QString statusName(qint32 status)
{
    return status == QVProjectStatusActive ? QStringLiteral("active") : QStringLiteral("inactive");
}

// Drops the time of day, so a start set at some hour of 10 March and one set at midnight both read
// "2026-03-10". A date that is not valid reads "none", which lets the tables state an empty date
// as text.
QString dayText(const QVDate &date)
{
    return date.isValid() ? date.toDateTime().date().toString(Qt::ISODate) : QStringLiteral("none");
}

// The window and any popups it shows, drawn at their places on one picture.
bool grabWithPopups(QWidget *window, const QString &name)
{
    // The editor comes first and the second-level popup last, because they are painted in this
    // order and the popups must cover the window.
    QList<QWidget *> parts{window};
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    if (visible(manager.popupWindow()))
        parts << manager.popupWindow();
    if (visible(manager.childPopWindow()))
        parts << manager.childPopWindow();
    QRect area;
    // Starting from an empty rectangle, the union grows to the smallest one that holds all the
    // frames, in screen coordinates.
    for (QWidget *part : parts)
        area |= part->frameGeometry();
    QImage picture(area.size(), QImage::Format_ARGB32);
    picture.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter painter(&picture);
    // Screen places become picture places by taking away the corner of the union. With the window
    // at (200, 100) as that corner, a popup at (240, 180) is drawn at (40, 80).
    for (QWidget *part : parts)
        painter.drawPixmap(part->frameGeometry().topLeft() - area.topLeft(), part->grab());
    // The painter is ended before the image is written to the file, so that all the drawing has
    // reached it.
    painter.end();
    // The variable lets a run collect its pictures in a chosen folder; unset or empty, they go to
    // the tests' home directory.
    QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
    if (folder.isEmpty())
        folder = QuorvaTest::homeDirectory();
    // Creates the parent folders too and does no harm when the folder exists. A failure here shows
    // up as a failed save on the next step.
    QDir().mkpath(folder);
    return picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Drives real editor windows against the test database, with the clock held at 10 March 2026. The
// tests act through fields, pickers and buttons, then read the working project, the calls made to
// the recorder and the stored rows. The contexts stored at the start serve all tests, and many
// project titles carry the row's tag so that rows do not meet each other's projects.
class TestProjectEditWindow : public QObject
{
    Q_OBJECT

    ContextPtr m_home;

    // An editor for the project, shown, telling `recorder`.
    static std::unique_ptr<QVProjectEditWindowController> open(const ProjectPtr &project, Recorder *recorder = nullptr)
    {
        // The caller owns the window, and it goes when the test function returns. A recorder has
        // to outlive it, so the tests declare the recorder before the editor.
        auto editor = std::make_unique<QVProjectEditWindowController>();
        editor->setProject(project);
        editor->setWindowDelegate(recorder);
        // A fixed place on the screen; notesGrowth() relies on the 100 to see that the window
        // grows downward only.
        editor->move(200, 100);
        editor->show();
        return editor;
    }

    static ProjectPtr stored(const QString &title, qint32 status, const QVDate &start = QVDate(), const QVDate &end = QVDate())
    {
        // The deadline goes in through the callback, as the helper takes just title, status and
        // start. Left at its default, it stores a project without a deadline.
        return storeProject(title, status, start, [&end](Project &project) { project.setEndAt(end); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(storeMainWindowBoxes());
        m_home = storeContext(QStringLiteral("Home"));
        // The completion tests are built on these three names. The first is kept in a member
        // because other tests link projects to it by its id.
        QVERIFY(m_home && storeContext(QStringLiteral("Office")) && storeContext(QStringLiteral("Éte")));
        // Has to follow the storing of the contexts, since the names held here are what the
        // completions are compared with.
        QVGlobalData::sharedInstance().reloadData();
        // Alerts are recorded from here on, so no message box waits for a click in an unattended
        // run.
        QVAlertUtils::setAlertViewClass<QuorvaTest::RecordingAlertView>();
        // Must name the same day as the constant today: whether a picked start counts as past,
        // today or later is decided against this clock.
        QVDate::setFixedNow(localDate(2026, 3, 10, 10, 0));
    }
    void cleanupTestCase()
    {
        // The popup is closed first and the database taken away last, so whatever the closing sets
        // off still finds a current database.
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
        QVAlertUtils::setAlertViewClass(nullptr);
        QVDatabase::replaceCurrent(nullptr);
    }
    void init() { s_alerts.clear(); }
    // A failed check returns from the test function at once and can leave a popup open. The window
    // manager is shared, so the popup would otherwise still be there for the next row.
    void cleanup() { QVDropWindowManager::sharedInstance().dismissPopupWindow(); }

    // ---- Opening ----

    // The rounded background is one image as large as the window, not a tile of the size the
    // window had before its layout.
    void backgroundFitsTheWindow()
    {
        auto editor = open(std::make_shared<Project>());
        QCOMPARE(editor->backgroundBrush().textureImage().size(), editor->size());
    }

    void openForms_data()
    {
        QTest::addColumn<int>("kind");   // 0 new, 1 stored
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<QVDate>("deadline");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<bool>("inlineStart");
        QTest::addColumn<bool>("inlineDeadline");
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<QString>("focus");
        // QTest wants each streamed value to have exactly the type of its column, so the status
        // values are first put into qint32 constants.
        const qint32 active = QVProjectStatusActive;
        const qint32 inactive = QVProjectStatusInactive;
        // Active without a start is the Next box. There is no date to show inline, and Save stays
        // off while the title is empty.
        QTest::newRow("new project: Next, title focused, Save off")
            << 0 << active << QVDate() << QVDate() << QString() << QVLocalizedString("next") << false << false << false
            << QStringLiteral("titleField");
        // Inactive without a start gives no box name at all: the field is empty and shows its
        // placeholder. Stored projects open with the focus in the notes, not in the title.
        QTest::newRow("stored Someday: placeholder, no inline start")
            << 1 << inactive << QVDate() << QVDate() << QString() << QString() << false << false << true
            << QStringLiteral("descView");
        QTest::newRow("stored Today with deadline and context")
            << 1 << active << today << day(2026, 3, 20) << QStringLiteral("Home") << QVLocalizedString("today") << true
            << true << true << QStringLiteral("descView");
        // Inactive with a start after 10 March is what makes the field read Scheduled.
        QTest::newRow("stored Scheduled")
            << 1 << inactive << day(2026, 4, 1) << QVDate() << QString() << QVLocalizedString("scheduled") << true << false
            << true << QStringLiteral("descView");
    }
    void openForms()
    {
        QFETCH(int, kind);
        QFETCH(qint32, status);
        QFETCH(QVDate, start);
        QFETCH(QVDate, deadline);
        QFETCH(QString, context);
        QFETCH(QString, startText);
        QFETCH(bool, inlineStart);
        QFETCH(bool, inlineDeadline);
        QFETCH(bool, saveEnabled);
        QFETCH(QString, focus);
        ProjectPtr project;
        if (kind == 0) {
            project = std::make_shared<Project>();
        } else {
            // Only the stored forms touch the database; the tag in the title keeps them apart.
            project = storeProject(QStringLiteral("Form %1").arg(QTest::currentDataTag()), status, start, [&](Project &p) {
                p.setEndAt(deadline);
                if (!context.isEmpty()) {
                    // The id is that of "Home" whatever name the row gives, so a row's context can
                    // only be empty or "Home".
                    p.setContextId(m_home->uuid());
                    p.setContextTitle(context);
                }
            });
            QVERIFY(project);
        }
        auto editor = open(project);
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        QCOMPARE(editor->starttimeField()->text(), startText);
        // Either the placeholder or the blue box name is checked, as the field shows one of the
        // two.
        if (startText.isEmpty())
            QCOMPARE(editor->starttimeField()->placeholderText(), QVLocalizedString("start_time"));
        else
            QCOMPARE(editor->starttimeField()->palette().color(QPalette::Text), QColor(0x12, 0x82, 0xCD));
        QCOMPARE(editor->startTimePicker()->isVisible(), inlineStart);
        QCOMPARE(editor->deadLinePicker()->isVisible(), inlineDeadline);
        QCOMPARE(editor->clearDeadlineButton()->isVisible(), inlineDeadline);
        QCOMPARE(editor->saveBtn()->isEnabled(), saveEnabled);
        QCOMPARE(editor->contextField()->tokens(), context.isEmpty() ? QStringList() : QStringList{context});
        // A context that is set locks the field; it can be changed only after the clear button,
        // which appears together with it, has been used.
        QCOMPARE(editor->contextField()->isEnabled(), context.isEmpty());
        QCOMPARE(editor->clearContextButton()->isVisible(), !context.isEmpty());
        QVERIFY(editor->focusWidget());
        QCOMPARE(editor->focusWidget()->objectName(), focus);
        // A stored project is edited on a copy, a new one directly.
        QCOMPARE(editor->replicaProject() == project, kind == 0);
        // The inline date has no fixed place: it follows the end of the box name by 15 pixels. A
        // translation with a longer name moves it, so the expected place is measured with the
        // field's own font.
        if (inlineStart)
            QCOMPARE(editor->startTimePicker()->x(),
                     editor->starttimeField()->x() + editor->starttimeField()->fontMetrics().horizontalAdvance(startText) + 15);
    }

    // ---- Box and date picks ----

    // What each pick leaves on the start, the status, the deadline and the inline start control.
    void picks_data()
    {
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QVDate>("deadline");
        // One of "box <type>", "scheduled", "deadline" or "inline". picks() reads the number after
        // the blank as the box type, and treats a word it does not know as "inline".
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVDate>("picked");
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("newStatus");
        QTest::addColumn<QString>("newDeadline");
        QTest::addColumn<bool>("inlineStart");
        const qint32 active = QVProjectStatusActive;
        const qint32 inactive = QVProjectStatusInactive;
        const QVDate none;
        QTest::newRow("box Today") << none << active << none << "box 3" << none << "2026-03-10" << "active" << "none" << true;
        // Choosing Next takes away the start of 12 March, turns the project active again and hides
        // the inline date with it.
        QTest::newRow("box Next clears the start") << day(2026, 3, 12) << inactive << none << "box 5" << none << "none"
                                                   << "active" << "none" << false;
        // 25 March lies after the fixed today, so the project becomes inactive until then.
        QTest::newRow("Scheduled menu: a later day waits") << none << active << none << "scheduled" << day(2026, 3, 25)
                                                           << "2026-03-25" << "inactive" << "none" << true;
        // 2 March is already past, so there is nothing to wait for and the inactive project turns
        // active.
        QTest::newRow("Scheduled menu: a past day is active") << none << inactive << none << "scheduled" << day(2026, 3, 2)
                                                              << "2026-03-02" << "active" << "none" << true;
        // The start of 20 March passes the deadline of 15 March. The deadline is moved to the
        // 20th; the picked start is not cut back.
        QTest::newRow("Scheduled menu: start after the deadline moves it")
            << none << active << day(2026, 3, 15) << "scheduled" << day(2026, 3, 20) << "2026-03-20" << "inactive"
            << "2026-03-20" << true;
        // The start is filled in from the deadline, yet the inline date stays hidden, unlike after
        // a pick made on the start itself.
        QTest::newRow("deadline today without start starts today") << none << active << none << "deadline" << today
                                                                   << "2026-03-10" << "active" << "2026-03-10" << false;
        QTest::newRow("deadline later leaves no start") << none << active << none << "deadline" << day(2026, 3, 30)
                                                        << "none" << "active" << "2026-03-30" << false;
        // The inline date follows the same rules as the menu: later than today is inactive, today
        // is active, and a deadline that would fall before the start moves along with it.
        QTest::newRow("inline start to a later day waits") << today << active << none << "inline" << day(2026, 3, 18)
                                                           << "2026-03-18" << "inactive" << "none" << true;
        QTest::newRow("inline start to today is active") << day(2026, 3, 18) << inactive << none << "inline" << today
                                                         << "2026-03-10" << "active" << "none" << true;
        QTest::newRow("inline start after the deadline moves it")
            << today << active << day(2026, 3, 12) << "inline" << day(2026, 3, 14) << "2026-03-14" << "inactive"
            << "2026-03-14" << true;
    }
    void picks()
    {
        QFETCH(QVDate, start);
        QFETCH(qint32, status);
        QFETCH(QVDate, deadline);
        QFETCH(QString, action);
        QFETCH(QVDate, picked);
        QFETCH(QString, newStart);
        QFETCH(QString, newStatus);
        QFETCH(QString, newDeadline);
        QFETCH(bool, inlineStart);
        // Each row gets a project of its own, named after the row.
        const ProjectPtr project = stored(QStringLiteral("Picks %1").arg(QTest::currentDataTag()), status, start, deadline);
        QVERIFY(project);
        auto editor = open(project);
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        if (action.startsWith(QLatin1String("box"))) {
            // Calls the handler that opens the list directly; the real click on the field is
            // covered by dateMenuClosedWithoutPick().
            editor->textFieldDidRefuseFirstResponder(editor->starttimeField());
            QVERIFY(visible(manager.popupWindow()));
            QVERIFY(editor->startAtButton()->isChecked());
            QVBoxPickerViewController *picker = editor->boxPicker();
            // For "box 3" the part after the blank is "3", and the row listing that type is
            // selected. Selecting the row is the whole pick: it applies the box and closes the
            // list.
            picker->selectRow(rowOfBox(picker, action.section(QLatin1Char(' '), 1).toInt()));
            QVERIFY(!visible(manager.popupWindow()));
            QVERIFY(!editor->startAtButton()->isChecked());
        } else if (action == QLatin1String("scheduled")) {
            editor->textFieldDidRefuseFirstResponder(editor->starttimeField());
            QVBoxPickerViewController *picker = editor->boxPicker();
            // Scheduled cannot be applied without a day, so this row opens the second level
            // instead of closing the first.
            picker->selectRow(rowOfBox(picker, QVBoxTypeScheduled));
            // The date menu opens beside the box list, which stays open.
            QVERIFY(visible(manager.childPopWindow()));
            QVERIFY(visible(manager.popupWindow()));
            QCOMPARE(manager.currentChildViewController(), editor->starttimePickerCtrl());
            // Hands the day to the picker as if it had been clicked. One pick closes both levels.
            editor->starttimePickerCtrl()->dateValueDidChange(picked.toDateTime().date());
            QVERIFY(!visible(manager.popupWindow()));
            QVERIFY(!visible(manager.childPopWindow()));
        } else if (action == QLatin1String("deadline")) {
            editor->textFieldDidRefuseFirstResponder(editor->deadlineField());
            QCOMPARE(manager.currentViewController(), editor->deadlinePickerCtrl());
            // The deadline picker hangs directly under its field as a first-level popup, so there
            // is no second level to check here.
            editor->deadlinePickerCtrl()->dateValueDidChange(picked.toDateTime().date());
            QVERIFY(!visible(manager.popupWindow()));
        } else {
            // Setting the date on the inline control is enough to reach the project; no popup
            // takes part.
            editor->startTimePicker()->setDate(picked.toDateTime().date());
        }
        // The picks are made on the window's working copy, so the results are read there and not
        // from the project passed in.
        const ProjectPtr edited = editor->replicaProject();
        QCOMPARE(dayText(edited->startAt()), newStart);
        QCOMPARE(statusName(edited->status()), newStatus);
        QCOMPARE(dayText(edited->endAt()), newDeadline);
        QCOMPARE(editor->startTimePicker()->isVisible(), inlineStart);
        // The field's text must agree with the box worked out from the edited project. After a
        // pick of 25 March the project is inactive with a later start, and the field has to read
        // Scheduled.
        QCOMPARE(editor->starttimeField()->text(),
                 QVLocalizedString(boxTypeEnumToStr(QVBizProject::getProjectBoxType(edited))));
        // Nothing reaches the database before Save.
        QCOMPARE(dayText(QVDatabase::current()->dbProject().findById(project->uuid())->startAt()), dayText(start));
    }

    // The day the Scheduled menu proposes.
    void scheduledProposal_data()
    {
        QTest::addColumn<bool>("tomorrowHidden");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<QVDate>("proposed");
        // Counted from 10 March, tomorrow is the 11th. While a Tomorrow box is shown, that day has
        // its own box, and the proposal moves on to the 12th.
        QTest::newRow("Tomorrow hidden: tomorrow") << true << QVDate() << day(2026, 3, 11);
        QTest::newRow("Tomorrow shown: the day after") << false << QVDate() << day(2026, 3, 12);
        // 2 April is later than the 12 March that would be proposed, so the project's own start is
        // kept; in the next row 5 March is earlier and gives way.
        QTest::newRow("a later start wins") << false << day(2026, 4, 2) << day(2026, 4, 2);
        QTest::newRow("an earlier start does not") << false << day(2026, 3, 5) << day(2026, 3, 12);
    }
    void scheduledProposal()
    {
        QFETCH(bool, tomorrowHidden);
        QFETCH(QVDate, start);
        QFETCH(QVDate, proposed);
        // The proposal depends on the project's start and the flag alone, so neither a window nor
        // a stored project is needed.
        Project project;
        project.setStartAt(start);
        QCOMPARE(dayText(QVProjectEditWindowController::proposedScheduledStart(project, tomorrowHidden)), dayText(proposed));
    }

    // The menu offered on opening Scheduled in the window, and its closing without a pick.
    void dateMenuClosedWithoutPick()
    {
        auto editor = open(std::make_shared<Project>());
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        // A click in the start field opens the box list under it.
        QTest::mouseClick(editor->starttimeField(), Qt::LeftButton);
        QCOMPARE(manager.currentViewController(), editor->boxPicker());
        QVBoxPickerViewController *picker = editor->boxPicker();
        picker->selectRow(rowOfBox(picker, QVBoxTypeScheduled));
        // The tag says which date the picker is working on, and detail mode is off because a
        // project's start is a day without a time.
        QCOMPARE(editor->starttimePickerCtrl()->kPickerTag(), QVDateTimePickerViewController::StartDateTag);
        QVERIFY(!editor->starttimePickerCtrl()->isDetailTimeMode());
        // The boxes stored here have no Tomorrow box: tomorrow is proposed.
        QCOMPARE(editor->starttimePickerCtrl()->datePicker()->selectedDate(), QDate(2026, 3, 11));
        // The Scheduled row stays marked while its date menu is open. Closing without a pick must
        // clear it, or the list would show a choice that was never applied.
        QVERIFY(!picker->tableView()->selectionModel()->selectedRows().isEmpty());
        manager.dismissPopupWindow();
        QVERIFY(picker->tableView()->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!editor->startAtButton()->isChecked());
        // The project was not touched by opening the menu, although the menu already showed 11
        // March.
        QVERIFY(editor->replicaProject()->startAt().isNull());
    }

    // Return in the deadline field opens its picker, limited to the start and showing the
    // deadline (today when there is none).
    void deadlinePickerOnReturn()
    {
        const ProjectPtr project = stored(QStringLiteral("Deadline picker"), QVProjectStatusInactive, day(2026, 3, 14));
        auto editor = open(project);
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        // Return is sent to the field that holds the focus, as it would be from the keyboard.
        editor->deadlineField()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(editor->deadlineField(), Qt::Key_Return);
        QVDateTimePickerViewController *picker = editor->deadlinePickerCtrl();
        QCOMPARE(QVDropWindowManager::sharedInstance().currentViewController(), picker);
        QCOMPARE(picker->kPickerTag(), QVDateTimePickerViewController::DeadlineTag);
        QCOMPARE(picker->datePicker()->minimumDate(), QDate(2026, 3, 14));
        // There is no deadline, so today, 10 March, would be shown. That lies before the earliest
        // day allowed, 14 March, and the calendar ends up on the 14th.
        QCOMPARE(picker->datePicker()->selectedDate(), QDate(2026, 3, 14));
        QVERIFY(!picker->isDetailTimeMode());
    }

    // ---- Saving ----

    void saves_data()
    {
        QTest::addColumn<QString>("existing");   // "", "open namesake", "completed namesake", "stored", "deleted"
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("context");
        // The replies given to questions, empty in the rows that expect no question.
        QTest::addColumn<QList<qint64>>("answers");
        // The plain messages come first and the presenter's entries after them, because saves()
        // joins the two lists in that order. The presenter marks its entries with "tell" or "ask";
        // plain messages have no mark.
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("storedTitle");   // empty: nothing stored under the typed title
        QTest::addColumn<bool>("contextMade");
        QTest::addColumn<bool>("stillOpen");
        // One name at each limit and one just past it: 255 and 256 for projects, 30 and 31 for
        // contexts. Different letters keep the names apart in the counts.
        const QString t255(255, QLatin1Char('t'));
        const QString t256(256, QLatin1Char('u'));
        const QString c30(30, QLatin1Char('c'));
        const QString c31(31, QLatin1Char('d'));
        const QString nameLimit = QVStringWithFormat(QVLocalizedString("limits_project_name_max_length_formatter"), {QVariant(255)});
        const QString contextLimit = QVStringWithFormat(QVLocalizedString("limits_context_name_max_length_formatter"), {QVariant(30)});
        const QString sameName = QVLocalizedString("alert_msg_project_same_name_exists");
        QTest::newRow("new") << "" << "Garden" << "" << QList<qint64>{} << QStringList{}
                             << QStringList{"project Garden 1", "closed"} << "Garden" << false << false;
        // The inner line break becomes a blank and the ends are trimmed, so " Car\nport \n" is
        // stored as "Car port".
        QTest::newRow("newlines become blanks") << "" << " Car\nport \n" << "" << QList<qint64>{} << QStringList{}
                                               << QStringList{"project Car port 1", "closed"} << "Car port" << false << false;
        QTest::newRow("255 characters") << "" << t255 << "" << QList<qint64>{} << QStringList{}
                                        << QStringList{"project " + t255 + " 1", "closed"} << t255 << false << false;
        // "Paint" is not made as a context although it was typed: the title is checked before the
        // context is created.
        QTest::newRow("256 characters") << "" << t256 << "Paint" << QList<qint64>{} << QStringList{nameLimit}
                                        << QStringList{} << "" << false << true;
        // "Home" exists already, so it is linked and no context call is made.
        QTest::newRow("known context") << "" << "Kitchen" << "Home" << QList<qint64>{} << QStringList{}
                                       << QStringList{"project Kitchen 1", "closed"} << "Kitchen" << false << false;
        // The context is told before the project, since the project needs it to exist in order to
        // refer to it.
        QTest::newRow("new context of 30") << "" << "Shed" << c30 << QList<qint64>{} << QStringList{}
                                           << QStringList{"context " + c30 + " 1", "project Shed 1", "closed"} << "Shed"
                                           << true << false;
        // A context name that is too long stops the whole save, so no "Porch" is stored either.
        QTest::newRow("context of 31") << "" << "Porch" << c31 << QList<qint64>{} << QStringList{contextLimit}
                                       << QStringList{} << "" << false << true;
        QTest::newRow("open namesake refused before the context is made")
            << "open namesake" << "Roof" << "Attic" << QList<qint64>{} << QStringList{"tell " + sameName} << QStringList{}
            << "" << false << true;
        // The question comes before the context is made, so cancelling leaves neither a "Yard" nor
        // a second "Fence".
        QTest::newRow("completed namesake not reopened: nothing made")
            << "completed namesake" << "Fence" << "Yard" << QList<qint64>{QVAlertAnswerCancel}
            << QStringList{QStringLiteral("ask %1").arg(qint64(QVAlertTagProjectNameExists))} << QStringList{} << "" << false
            << true;
        // The single "ask" entry shows that agreeing to reopen does not lead to the same question
        // again. The opener is told with edit type 1, as for a new project.
        QTest::newRow("completed namesake reopened: asked once")
            << "completed namesake" << "Gate" << "" << QList<qint64>{QVAlertAnswerOpenExisting}
            << QStringList{QStringLiteral("ask %1").arg(qint64(QVAlertTagProjectNameExists))}
            << QStringList{"project Gate 1", "closed"} << "Gate" << false << false;
        // The project was stored as "Before Basement" and is renamed by the save, hence edit type
        // 2.
        QTest::newRow("stored project") << "stored" << "Basement" << "" << QList<qint64>{} << QStringList{}
                                        << QStringList{"project Basement 2", "closed"} << "Basement" << false << false;
        // The deletion is noticed on Save and not on opening. The window closes after its message,
        // and the opener hears of the closing but of no edit.
        QTest::newRow("deleted before opening: said, nothing stored, closed")
            << "deleted before" << "Loft" << "" << QList<qint64>{} << QStringList{QVLocalizedString("project_not_exist")}
            << QStringList{"closed"} << "" << false << false;
        QTest::newRow("deleted meanwhile: said, nothing stored, closed")
            << "deleted" << "Cellar" << "Vault" << QList<qint64>{} << QStringList{QVLocalizedString("project_not_exist")}
            << QStringList{"closed"} << "" << false << false;
    }
    void saves()
    {
        QFETCH(QString, existing);
        QFETCH(QString, title);
        QFETCH(QString, context);
        QFETCH(QList<qint64>, answers);
        QFETCH(QStringList, alerts);
        QFETCH(QStringList, calls);
        QFETCH(QString, storedTitle);
        QFETCH(bool, contextMade);
        QFETCH(bool, stillOpen);
        // Does to the title what the window is expected to do, so the lookups use the name as
        // stored. It works on a copy because replace() changes its string in place, and the raw
        // title is still to be typed.
        const QString typedTitle = stringByTrimWhiteSpaceAndNewLine(QString(title).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        // The rows for a new project and for the namesakes keep this unsaved project; the namesake
        // is a separate stored one.
        ProjectPtr project = std::make_shared<Project>();
        if (existing == QLatin1String("open namesake")) {
            QVERIFY(stored(typedTitle, QVProjectStatusActive));
        } else if (existing == QLatin1String("completed namesake")) {
            QVERIFY(storeProject(typedTitle, QVProjectStatusActive, QVDate(),
                                 [](Project &p) { p.setCompleted(localDate(2026, 3, 1)); }));
        } else if (existing != QLatin1String("")) {
            // Stored under another name, so the typed title is a real change and a deleted project
            // can be told from a renamed one.
            project = stored(QStringLiteral("Before %1").arg(title), QVProjectStatusActive);
            QVERIFY(project);
            if (existing == QLatin1String("deleted before"))
                QVERIFY(QVDatabase::current()->dbProject().markDeleted({project}, QVDate::now()));
        }
        // Counted after the preparation, so a namesake is part of it: for "Roof" the count is 1
        // before the refused save and must be 1 after it.
        const qint64 before = liveProjectsNamed(typedTitle);
        const qint64 contextsBefore = context.isEmpty() ? 0 : contextsNamed(context);
        Recorder recorder;
        QuorvaTest::RecordingAlertPresenter presenter(answers);
        auto editor = open(project, &recorder);
        editor->titleField()->setText(title);
        if (!context.isEmpty())
            editor->contextField()->setTokens({context});
        // Deleted after the title was typed, with the window open, so the window still holds a
        // project that looks alive.
        if (existing == QLatin1String("deleted"))
            QVERIFY(QVDatabase::current()->dbProject().markDeleted({project}, QVDate::now()));
        // A click on a disabled button does nothing, so for a new project this also depends on the
        // typed title having turned Save on.
        QTest::mouseClick(editor->saveBtn(), Qt::LeftButton);

        QCOMPARE(s_alerts + presenter.shown(), alerts);
        QCOMPARE(recorder.calls, calls);
        // The window object outlives its closing, as the test still owns it; a window that deleted
        // itself on close would be gone here.
        QCOMPARE(editor->isVisible(), stillOpen);
        if (!context.isEmpty())
            QCOMPARE(contextsNamed(context), contextsBefore + (contextMade ? 1 : 0));
        // An empty stored title means the save was refused or came too late, and the number of
        // projects with the typed name must not have changed.
        if (storedTitle.isEmpty()) {
            QCOMPARE(liveProjectsNamed(typedTitle), before);
        } else {
            const QList<ProjectPtr> found = QVDatabase::current()->dbProject().findByName(storedTitle);
            QVERIFY(!found.isEmpty());
            if (!context.isEmpty())
                QCOMPARE(found.first()->contextTitle(), context);
        }
        // A deleted project can still be found by its id, and its row must keep the old title,
        // such as "Before Cellar".
        if (existing.startsWith(QLatin1String("deleted")))
            QCOMPARE(QVDatabase::current()->dbProject().findById(project->uuid())->title(), project->title());
    }

    // Another computer trashed the project, renamed it and deleted its context while the window
    // was open (a sync wrote it): only what the user changed is written, onto the project as
    // stored now, and the context name the window showed from the start makes no context.
    void saveOntoTheProjectAsStoredNow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("theirNotes");   // written by the other computer
        QTest::addColumn<QString>("stored");       // "<title>|<notes>|<trashed>"
        // "Barn" is what the field showed on opening, so it is no edit and the other computer's
        // "Big barn" stays. The typed notes are an edit and are written.
        QTest::newRow("notes typed") << "Barn" << "Paint it" << "" << "Big barn|Paint it|1";
        // Here the title was changed on both sides, and the one typed in the window wins. The
        // project stays trashed, as the window did not touch that.
        QTest::newRow("title typed") << "Barn roof" << "" << "" << "Barn roof||1";
        // The project had no notes (as one made by quick add's #name): the empty field is no edit.
        QTest::newRow("title typed, notes written elsewhere")
            << "Barn roof" << "" << "Boards from the yard" << "Barn roof|Boards from the yard|1";
        QTest::newRow("no edit, notes written elsewhere")
            << "Barn" << "" << "Boards from the yard" << "Big barn|Boards from the yard|1";
    }
    void saveOntoTheProjectAsStoredNow()
    {
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QString, theirNotes);
        QFETCH(QString, stored);
        const ContextPtr tools = storeContext(QStringLiteral("Tools"));
        QVERIFY(tools);
        const ProjectPtr project = storeProject(QStringLiteral("Barn"), QVProjectStatusActive, QVDate(), [&tools](Project &p) {
            p.setContextId(tools->uuid());
            p.setContextTitle(tools->title());
        });
        QVERIFY(project);
        Recorder recorder;
        auto editor = open(project, &recorder);
        QCOMPARE(editor->contextField()->tokens(), QStringList{QStringLiteral("Tools")});
        // A second copy read from the database plays the other computer; the window's own copy
        // knows nothing of its changes.
        const ProjectPtr meanwhile = QVDatabase::current()->dbProject().findById(project->uuid());
        meanwhile->setTitle(QStringLiteral("Big barn"));
        meanwhile->setTrashed(QVDate::now());
        if (!theirNotes.isEmpty())
            meanwhile->setNotes(theirNotes);
        // The flag is true for this write, which stands for one made by a sync; pictures() passes
        // false for an edit of the program's own.
        QVERIFY(QVDatabase::current()->dbProject().save(meanwhile, true));
        // The window still shows "Tools" after this, and a save that took the shown name for a
        // typed one would create the context again.
        QVERIFY(QVDatabase::current()->dbContext().destroy(tools));
        // Both fields are set in every row, even to the text they already had. Setting the same
        // text must not count as an edit.
        editor->titleField()->setText(title);
        editor->descView()->setPlainText(notes);
        QTest::mouseClick(editor->saveBtn(), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCOMPARE(contextsNamed(QStringLiteral("Tools")), 0);
        const ProjectPtr now = QVDatabase::current()->dbProject().findById(project->uuid());
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(now->title(), now->notes()).arg(int(now->trashed().isValid())), stored);
        // The project may keep the old id or have none. A different id would mean that a new
        // context was made for it.
        QVERIFY2(now->contextId().isEmpty() || now->contextId() == tools->uuid(), qPrintable(now->contextId()));
        // Every row stores a "Barn", so this one has to go, or a later row would run into it as an
        // open namesake.
        QVERIFY(QVDatabase::current()->dbProject().destroy(now));
    }

    // Another computer set one of the dates while the window was open; the window sets the other:
    // both stay, with the status that goes with the start.
    void datesOntoTheProjectAsStoredNow_data()
    {
        QTest::addColumn<QVDate>("theirStart");   // with the status it gives
        QTest::addColumn<QVDate>("theirDeadline");
        QTest::addColumn<QString>("action");      // "deadline" picked or "inline" start
        QTest::addColumn<QVDate>("picked");
        QTest::addColumn<QString>("stored");      // "<start>|<status>|<deadline>"
        // The picked deadline of 30 March lies after the start of 20 March set elsewhere, so
        // neither date pushes the other, and the inactive status set with that start is kept.
        QTest::newRow("postponed there, deadline picked here")
            << day(2026, 3, 20) << QVDate() << "deadline" << day(2026, 3, 30) << "2026-03-20|inactive|2026-03-30";
        // The window opened without a deadline. Its empty value must not wipe out the 30 March
        // stored meanwhile, while the start of 18 March, later than today, makes the project
        // inactive.
        QTest::newRow("deadline set there, start picked here")
            << QVDate() << day(2026, 3, 30) << "inline" << day(2026, 3, 18) << "2026-03-18|inactive|2026-03-30";
    }
    void datesOntoTheProjectAsStoredNow()
    {
        QFETCH(QVDate, theirStart);
        QFETCH(QVDate, theirDeadline);
        QFETCH(QString, action);
        QFETCH(QVDate, picked);
        QFETCH(QString, stored);
        // The row's text named stored hides the helper of the same name, so the helper is called
        // through this.
        const ProjectPtr project = this->stored(QStringLiteral("Dates %1").arg(QTest::currentDataTag()), QVProjectStatusActive);
        QVERIFY(project);
        auto editor = open(project);
        const ProjectPtr meanwhile = QVDatabase::current()->dbProject().findById(project->uuid());
        // Start and status are changed together, as a later start goes with an inactive project.
        // Without a start from the other side the project stays active.
        if (theirStart.isValid()) {
            meanwhile->setStartAt(theirStart);
            meanwhile->setStatus(QVProjectStatusInactive);
        }
        // Written in both rows; the invalid date of the first one leaves the project without a
        // deadline.
        meanwhile->setEndAt(theirDeadline);
        QVERIFY(QVDatabase::current()->dbProject().save(meanwhile, true));
        if (action == QLatin1String("deadline")) {
            editor->textFieldDidRefuseFirstResponder(editor->deadlineField());
            editor->deadlinePickerCtrl()->dateValueDidChange(picked.toDateTime().date());
        } else {
            editor->startTimePicker()->setDate(picked.toDateTime().date());
        }
        QTest::mouseClick(editor->saveBtn(), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        const ProjectPtr now = QVDatabase::current()->dbProject().findById(project->uuid());
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(dayText(now->startAt()), statusName(now->status()), dayText(now->endAt())),
                 stored);
        QVERIFY(QVDatabase::current()->dbProject().destroy(now));
    }

    // A refused save leaves the window's title on the edited project as it was.
    void refusedSaveKeepsWorkingTitle()
    {
        const ProjectPtr project = stored(QStringLiteral("Keep"), QVProjectStatusActive);
        auto editor = open(project);
        // 300 characters are over the limit of 255, so the save stops at the title check. The long
        // text stays in the field and must not have been copied to the working project on the way.
        editor->titleField()->setText(QString(300, QLatin1Char('k')));
        editor->save();
        QCOMPARE(editor->replicaProject()->title(), QStringLiteral("Keep"));
        QVERIFY(editor->isVisible());
    }

    // ---- Focus order ----

    void tabOrder_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("withStart");
        QTest::addColumn<bool>("withContext");
        QTest::addColumn<QString>("to");
        QTest::newRow("title Tab") << "titleField" << false << false << false << "descView";
        QTest::newRow("notes Tab") << "descView" << false << false << false << "starttimeField";
        QTest::newRow("notes Shift-Tab") << "descView" << true << false << false << "titleField";
        // The inline date is a stop only while it is shown, that is, when the project has a start;
        // the next row goes straight on to the deadline.
        QTest::newRow("start Tab, inline shown") << "starttimeField" << false << true << false << "startTimePicker";
        QTest::newRow("start Tab, inline hidden") << "starttimeField" << false << false << false << "deadlineField";
        QTest::newRow("start Shift-Tab") << "starttimeField" << true << false << false << "descView";
        QTest::newRow("deadline Tab, context empty") << "deadlineField" << false << false << false << "contextField";
        // A held context disables its field, so Tab passes it by and returns to the title.
        QTest::newRow("deadline Tab, context held") << "deadlineField" << false << false << true << "titleField";
        QTest::newRow("deadline Shift-Tab") << "deadlineField" << true << false << false << "starttimeField";
        QTest::newRow("context Tab") << "contextField" << false << false << false << "titleField";
        QTest::newRow("context Shift-Tab") << "contextField" << true << false << false << "deadlineField";
    }
    void tabOrder()
    {
        QFETCH(QString, from);
        QFETCH(bool, backward);
        QFETCH(bool, withStart);
        QFETCH(bool, withContext);
        QFETCH(QString, to);
        const ProjectPtr project = storeProject(QStringLiteral("Tabs %1").arg(QTest::currentDataTag()), QVProjectStatusActive,
                                                withStart ? today : QVDate(), [&](Project &p) {
                                                    if (withContext) {
                                                        p.setContextId(m_home->uuid());
                                                        p.setContextTitle(QStringLiteral("Home"));
                                                    }
                                                });
        auto editor = open(project);
        // The application reports a focus widget only while one of its windows is active, so the
        // checks below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        // The names in the table are object names, so renaming a field in the window breaks these
        // rows.
        QWidget *start = editor->findChild<QWidget *>(from);
        QVERIFY(start);
        // A token field is typed into through an inner editor, which has the focus and receives
        // the keys.
        if (auto *tokens = qobject_cast<KXTokenField *>(start))
            start = tokens->editor();
        start->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), start);
        // Qt delivers Shift-Tab as a key of its own, Backtab, with the Shift modifier still set.
        QTest::keyClick(start, backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        // The focus sits in the inner editor, which has no place in the table, so it is turned
        // back into the field that holds it.
        if (focused->parentWidget() == editor->contextField())
            focused = editor->contextField();
        // A date edit gives the focus to its line edit.
        if (focused->parentWidget() == editor->startTimePicker())
            focused = editor->startTimePicker();
        QCOMPARE(focused->objectName(), to);
        // The start button is lit while the start field is in use and must be off once the focus
        // has left, in whichever direction.
        if (from == QLatin1String("starttimeField"))
            QVERIFY(!editor->startAtButton()->isChecked());
        if (to == QLatin1String("contextField"))
            QVERIFY(editor->contextButton()->isChecked());
    }

    // ---- Notes area ----

    void notesGrowth()
    {
        auto editor = open(std::make_shared<Project>());
        const int height = editor->height();
        const int notesHeight = editor->descView()->height();
        const int buttonsTop = editor->btnPanel()->y();
        // Without text the area has its rest height of 48, from which all the growth below is
        // counted.
        QCOMPARE(notesHeight, QVProjectEditWindowController::NotesRestHeight);
        // Enough lines for more than 48 and less than 120.
        int lines = 1;
        // The last line break is cut off so that the text has exactly as many lines as counted,
        // without an empty one at the end. The loop stops at the first count that needs 60 or
        // more.
        while (notesHeightFor(*editor, QStringLiteral("x\n").repeated(lines).chopped(1)) < 60)
            ++lines;
        const QString grown = QStringLiteral("x\n").repeated(lines).chopped(1);
        const int needed = qRound(notesHeightFor(*editor, grown));
        editor->descView()->setPlainText(grown);
        QCOMPARE(editor->descView()->height(), needed);
        // Only the part above 48 is added to the window. Notes that need 63 make the window 15
        // taller and push the button panel 15 down.
        QCOMPARE(editor->height(), height + needed - 48);
        QCOMPARE(editor->btnPanel()->y(), buttonsTop + needed - 48);
        QCOMPARE(editor->y(), 100);   // grows downward
        // Forty lines need more than the maximum, so the view stops at 120 and the window at 72
        // above its first height.
        editor->descView()->setPlainText(QStringLiteral("x\n").repeated(40));
        QCOMPARE(editor->descView()->height(), QVProjectEditWindowController::NotesMaxHeight);
        QCOMPARE(editor->height(), height + 120 - 48);
        // Shrinking must give back exactly what growing took, or the window would creep with each
        // edit.
        editor->descView()->clear();
        QCOMPARE(editor->descView()->height(), notesHeight);
        QCOMPARE(editor->height(), height);
        QCOMPARE(editor->btnPanel()->y(), buttonsTop);
        // Line by line the notes take the height their text needs, and the window grows with them.
        QString text;
        for (int line = 0; line < 12; ++line) {
            // The closing line break stays here, so the empty line after the last text is measured
            // too.
            text += QStringLiteral("line %1\n").arg(line);
            editor->descView()->setPlainText(text);
            const double needs = notesHeightFor(*editor, text);
            // The need is held between 48 and 120 and then rounded: 40 gives 48, 75.6 gives 76 and
            // 130 gives 120.
            QCOMPARE(editor->descView()->height(), qRound(qBound(48.0, needs, 120.0)));
            QCOMPARE(editor->height(), height + editor->descView()->height() - 48);
        }
    }

    // ---- Context completions ----

    void completions_data()
    {
        // The lists hold just the contexts stored in initTestCase(). The name of thirty letters c
        // that a saves() row adds matches none of these texts, and "Tools", which would match "O",
        // is destroyed by its test.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("matches");
        QTest::addColumn<qint64>("selected");
        const QStringList none;
        // "Office" begins with the typed letter as it stands and is preselected; "Home" has an "o"
        // inside and follows.
        QTest::newRow("exact beginning first") << "O" << QStringList{"Office", "Home"} << qint64(0);
        // The beginning matches only without regard to case, so "Home" is offered but not
        // preselected.
        QTest::newRow("case folded") << "ho" << QStringList{"Home"} << qint64(-1);
        QTest::newRow("accents folded") << "ete" << QStringList{"Éte"} << qint64(-1);
        QTest::newRow("inside") << "ffi" << QStringList{"Office"} << qint64(-1);
        // No name begins with a plain "e". "Éte" begins with it after folding and comes before the
        // two names that hold it inside.
        QTest::newRow("passes in order") << "e" << QStringList{"Éte", "Home", "Office"} << qint64(-1);
        QTest::newRow("nothing") << "zz" << none << qint64(-1);
    }
    void completions()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, matches);
        QFETCH(qint64, selected);
        auto editor = open(std::make_shared<Project>());
        qint64 index = -1;
        QCOMPARE(editor->KXTokenFieldCompletionsForSubstring(editor->contextField(), typed, 0, &index), matches);
        QCOMPARE(index, selected);
    }

    void completionsOnClickAndClear()
    {
        const ProjectPtr project = storeProject(QStringLiteral("Clear context"), QVProjectStatusActive, QVDate(), [&](Project &p) {
            p.setContextId(m_home->uuid());
            p.setContextTitle(QStringLiteral("Home"));
        });
        auto editor = open(project);
        QVERIFY(!editor->contextField()->isEnabled());
        // Clearing does several things at once: it removes the id from the working project,
        // unlocks the field, hides the clear button and opens the list with all the context names,
        // unfiltered because nothing is typed.
        editor->clearContext();
        QVERIFY(editor->contextField()->isEnabled());
        QVERIFY(editor->replicaProject()->contextId().isEmpty());
        QVERIFY(!editor->clearContextButton()->isVisible());
        QVERIFY(editor->tokenFieldCtrl()->isListVisible());
        QCOMPARE(editor->tokenFieldCtrl()->completions(), QVGlobalData::sharedInstance().contextsName());
        QVERIFY(editor->contextButton()->isChecked());
        editor->contextField()->setTokens({QStringLiteral("Office")});
        // The end of editing is reported by hand, since the tokens were set by code and not typed.
        // From then on the new context is held like one the project opened with.
        editor->KXTokenFieldDidEndEditing(editor->contextField());
        QVERIFY(!editor->contextButton()->isChecked());
        QVERIFY(!editor->contextField()->isEnabled());
        QVERIFY(editor->clearContextButton()->isVisible());
    }

    // ---- The window going while its popups are open ----

    void deletedWithPopupsOpen()
    {
        auto editor = open(std::make_shared<Project>());
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        editor->textFieldDidRefuseFirstResponder(editor->starttimeField());
        QVBoxPickerViewController *picker = editor->boxPicker();
        QCOMPARE(picker->ownerWindowCtrl(), editor.get());
        picker->selectRow(rowOfBox(picker, QVBoxTypeScheduled));
        QVERIFY(visible(manager.childPopWindow()));
        // These pointers turn null when their objects are deleted, which is how the test sees that
        // the pickers went with the window.
        QPointer<QVBoxPickerViewController> box = picker;
        QPointer<QVDateTimePickerViewController> date = editor->starttimePickerCtrl();
        // The window is destroyed without being closed first, with both popups open over it.
        editor.reset();
        QVERIFY(!box && !date);
        QVERIFY(!visible(manager.popupWindow()));
        QVERIFY(!visible(manager.childPopWindow()));
        // A monitor left installed would go on watching events for popups that no longer exist.
        QVERIFY(!manager.transientEventMonitor().isInstalled());
    }

    // Cancel while the date menu is open over the box list closes both; a pick can no longer
    // reach the closed window's project.
    void cancelWithPopupsOpen()
    {
        auto editor = open(std::make_shared<Project>());
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        editor->textFieldDidRefuseFirstResponder(editor->starttimeField());
        QVBoxPickerViewController *picker = editor->boxPicker();
        picker->selectRow(rowOfBox(picker, QVBoxTypeScheduled));
        QVERIFY(visible(manager.childPopWindow()));
        // Cancelling hides the window but does not delete it, so the pickers still exist and
        // closing the popups is what cuts them off from the project.
        editor->cancel();
        QVERIFY(!editor->isVisible());
        QVERIFY(!visible(manager.popupWindow()));
        QVERIFY(!visible(manager.childPopWindow()));
        QVERIFY(!manager.transientEventMonitor().isInstalled());
    }

    // ---- Opening from the main window ----

    void factoryMakesProjectWindow()
    {
        QVDesktopContentFactory factory;
        Recorder recorder;
        QWidget parent;
        const ProjectPtr project = stored(QStringLiteral("From factory"), QVProjectStatusActive);
        // Only the first of the four delegates is given; it is the one that has to arrive as the
        // window's delegate.
        QWidget *made = factory.makeEditor(project, &parent, QVEditorDelegates{&recorder, nullptr, nullptr, nullptr});
        // Gives null when the factory made some other kind of window. The result belongs to the
        // parent and is deleted with it, so there is nothing to free here.
        auto *editor = qobject_cast<QVProjectEditWindowController *>(made);
        QVERIFY(editor);
        QCOMPARE(editor->parentWidget(), &parent);
        QCOMPARE(editor->project(), project);
        QCOMPARE(editor->windowDelegate(), &recorder);
        QCOMPARE(editor->titleField()->text(), QStringLiteral("From factory"));
    }

    // ---- Pictures ----

    void pictures()
    {
        auto fresh = open(std::make_shared<Project>());
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        QVERIFY(grabToPng(fresh.get(), QStringLiteral("project-editor-new")));
        // The first window goes before the second opens, so each picture shows one editor.
        fresh.reset();

        const ProjectPtr project = storeProject(QStringLiteral("Paint the kitchen"), QVProjectStatusActive, today, [&](Project &p) {
            p.setEndAt(day(2026, 3, 20));
            p.setContextId(m_home->uuid());
            p.setContextTitle(QStringLiteral("Home"));
        });
        QVERIFY(project);
        // Attachments are a local column: stored as the program stores its own edits.
        {
            Project &p = *project;
            p.setNotes(QStringLiteral("Colours from the [swatches.pdf] and the quote."));
            auto attachment = std::make_shared<TaskLocalAttachment>();
            // The title is the same as the text in brackets in the notes, which ties the link to
            // this attachment.
            attachment->setTitle(QStringLiteral("swatches.pdf"));
            attachment->setLinkURL(QStringLiteral("file:///home/a/swatches.pdf"));
            p.setLocalAttachments({attachment});
            QVERIFY(QVDatabase::current()->dbProject().save(project, false));
        }
        auto editor = open(project);
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // The stored link shows as its bare title.
        QCOMPARE(editor->replicaProject()->localAttachments().size(), 1);
        QCOMPARE(editor->descView()->toPlainText(), QStringLiteral("Colours from the swatches.pdf and the quote."));
        QVERIFY(grabToPng(editor.get(), QStringLiteral("project-editor-existing")));

        editor->textFieldDidRefuseFirstResponder(editor->starttimeField());
        QVBoxPickerViewController *picker = editor->boxPicker();
        // Opens the second level, so that the last picture shows the window, the box list and the
        // date menu together.
        picker->selectRow(rowOfBox(picker, QVBoxTypeScheduled));
        QVERIFY(visible(QVDropWindowManager::sharedInstance().childPopWindow()));
        QVERIFY(grabWithPopups(editor.get(), QStringLiteral("project-editor-date-menu")));
    }
};

// The generated meta-object code is included after this because the test class is declared in a
// source file and not in a header.
QUORVA_TEST_MAIN(TestProjectEditWindow)
#include "tst_QVProjectEditWindowController_widgets.moc"
