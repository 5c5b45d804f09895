// The task edit window: its three forms, the fields it shows, when each picker opens and what
// each answer writes into the working copy, the token fields' completion and changes, Tab and
// Shift-Tab through the form, the letter shortcuts, growing with the notes, and what Save and
// Cancel hand over and tell.

#include "TaskEditTestFixture.h"

#include "QVAlertUtils.h"
#include "QVDefines.h"
#include "QVDesktopContentFactory.h"
#include "QVDropWindowManager.h"
#include "QVLocalizedString.h"
#include "QVNotesTextView.h"
#include "LegacyRepeater.h"
#include "Reminder.h"
#include "QuorvaTestAlerts.h"
#include "SQLiteManager.h"
#include "StartTimeValue.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace TaskEditTest;

namespace {

// The view of whatever the shared popup window is showing, or null. The whole chain before the
// question mark is the condition: a popup window must exist, be visible and have a current
// controller. A popup that is hidden but kept alive therefore counts as closed, and the tests can
// use null to mean that no picker is open.
QWidget *popupContent()
{
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    KWViewController *content = manager.currentViewController();
    return manager.popupWindow() && manager.popupWindow()->isVisible() && content ? content->view() : nullptr;
}

// Names the widget that holds the focus inside the window, so that a test can compare it with an
// expected object name. QWidget::focusWidget() reports the child that was last given the focus in
// this window. An empty string means that nothing has the focus or that the focused widget has no
// object name.
QString focusName(QWidget *window)
{
    QWidget *focused = window->focusWidget();
    if (!focused)
        return QString();
    // A token field's editor stands for its field.
    if (auto *field = qobject_cast<KXTokenField *>(focused->parentWidget()))
        return field->objectName();
    return focused->objectName();
}

} // namespace

// Drives real editor windows against a database seeded once, with fake parts in place of some
// pickers and the clock held at one moment. Tests mostly call the editor's delegate callbacks
// directly, then check the working copy, the fields and the popup; key and mouse events are sent
// where the event route itself matters. Rows that a test stores stay in the database for the tests
// after it, since cleanup() removes windows and not data. New stored names must therefore not
// disturb the completion lists expected further down.
class tst_QVTaskEditWindowController : public QObject
{
    Q_OBJECT

    FakeParts m_parts;
    // Owns the one editor of the running test. The raw pointer that open() returns dies with the
    // next open() or reset(), so a test that opens two editors must take what it needs from the
    // first before it opens the second.
    std::unique_ptr<QVTaskEditWindowController> m_editor;

    // Makes a new editor for the task and replaces the previous one. With show set to false the
    // window stays unshown, which is enough for tokens, texts and heights, but isVisible() is then
    // false for its children too and tests must ask isHidden() instead. Returns null if the window
    // does not become active in time.
    QVTaskEditWindowController *open(const TaskPtr &task, bool show = true)
    {
        m_editor = std::make_unique<QVTaskEditWindowController>();
        // The task is set before show(), so the window already has its final form when it appears
        // and takes the focus.
        m_editor->setTask(task);
        if (show) {
            m_editor->show();
            m_editor->activateWindow();
            // Focus and key tests need an active window. Waiting here makes a slow window system
            // fail at the opening instead of at some later focus comparison.
            if (!QTest::qWaitForWindowActive(m_editor.get()))
                return nullptr;
        }
        return m_editor.get();
    }

private Q_SLOTS:
    // Runs once, and the order counts: the database has to exist before anything is stored, and
    // reloadData() comes after the last row so that it can pick up the projects, contacts and
    // tags. A failed QVERIFY here makes Qt Test skip the tests instead of running them on half the
    // data.
    void initTestCase()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        // The three names all contain "pro" if case is ignored: "prototype" begins with it
        // exactly, "Project X" begins with it in another case, and "Improve" has it in the middle.
        // projectCompletionPreselectsExactPrefix depends on this spread.
        QVERIFY(storeProject(QStringLiteral("Project X"), QVProjectStatusActive));
        QVERIFY(storeProject(QStringLiteral("prototype"), QVProjectStatusActive));
        QVERIFY(storeProject(QStringLiteral("Improve"), QVProjectStatusActive));
        QVERIFY(storeContext(QStringLiteral("Office")));
        // The parentheses inside the name are deliberate input for
        // assigneeEmailTravelsWithTheToken. The receiver tests expect lists made from just Bob and
        // Carol, so a third contact would change them.
        QVERIFY(storeContact(QStringLiteral("Bob (work)"), QStringLiteral("bob@example.com"), QStringLiteral("u-bob")));
        QVERIFY(storeContact(QStringLiteral("Carol"), QStringLiteral("carol@example.com"), QStringLiteral("u-carol")));
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            auto tag = std::make_shared<Tag>();
            tag->setUuid(newUuid());
            tag->setTitle(name);
            QVERIFY(QVDatabase::current()->dbTag().save(tag, true));
        }
        QVGlobalData::sharedInstance().reloadData();
        QVTaskEditParts::install(&m_parts);
    }
    // Holds the clock at 10:20 on 14 December 2026 before each test. The dates below are chosen
    // around it: the 13th is yesterday, 16:00 on the 14th is still ahead, and midnight of the 14th
    // is already past.
    void init() { QVDate::setFixedNow(localDate(2026, 12, 14, 10, 20)); }
    // Runs after each test, including one that stopped early at a failed check. The popup is
    // dismissed first, while the editor that its picker may report to still exists; then the
    // editor goes, and the held time is cleared last so that closing still sees the test's clock.
    void cleanup()
    {
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
        m_editor.reset();
        QVDate::setFixedNow(QVDate());
    }
    // The fakes are a member of this object. Taking them out again keeps the installed pointer
    // from outliving them.
    void cleanupTestCase() { QVTaskEditParts::install(nullptr); }

    // ---- Forms ----

    void newTaskOpensShortUntilShowMore()
    {
        auto *editor = open(newTask());
        QVERIFY(editor);
        QVERIFY(editor->isNewTask());
        // Taken before the form is expanded, because the check below is on the difference: the
        // expanded window must be taller by exactly HiddenBand.
        const int shortHeight = editor->height();
        QVERIFY(!editor->saveBtn()->isEnabled());
        QCOMPARE(focusName(editor), QStringLiteral("titleField"));
        QVERIFY(editor->showMoreBtn());
        QCOMPARE(editor->showMoreBtn()->text(), QVLocalizedString("add_repeat_reminder_receiver"));
        QVERIFY(!editor->repeatField()->isVisible());
        QVERIFY(!editor->assignField()->isVisible());
        // The rounded background is as large as the window, short or grown (no taller image cut
        // off at the bottom, no tile of a shorter one below it).
        QCOMPARE(editor->backgroundBrush().textureImage().size(), editor->size());
        editor->showMoreAttribute();
        QCOMPARE(editor->height(), shortHeight + QVTaskEditWindowController::HiddenBand);
        QCOMPARE(editor->backgroundBrush().textureImage().size(), editor->size());
        // The accessor gives null once the form is expanded, so the button is gone and not merely
        // hidden. An existing task's editor never has one, which the next test checks in the same
        // way.
        QVERIFY(!editor->showMoreBtn());
        QVERIFY(editor->repeatField()->isVisible());
        QVERIFY(editor->assignField()->isVisible());
        // The working copy of a new task is the task itself.
        QVERIFY(editor->replicaTask() == editor->task());
    }

    void existingTaskWorksOnACopyWithFocusInNotes()
    {
        const TaskPtr task = existingTask();
        auto *editor = open(task);
        QVERIFY(editor);
        QVERIFY(!editor->showMoreBtn());
        QCOMPARE(focusName(editor), QStringLiteral("descView"));
        QVERIFY(editor->replicaTask() != task);
        // The copy is observed while the window is open. cancelTellsOnlyTheClosing checks the
        // other end, that the observer is taken off again.
        QVERIFY(editor->replicaTask()->hasKVObserver());
        // Writes to the copy and then reads the stored task's title. If the two shared their data,
        // Cancel would have nothing to go back to.
        editor->replicaTask()->setTitle(QStringLiteral("changed"));
        QCOMPARE(task->title(), QStringLiteral("Call the plumber"));
        QVERIFY(editor->saveBtn()->isEnabled());
    }

    // The window system names the window: a new task's "New Task", a stored one's its title.
    void windowIsNamedAfterItsTask()
    {
        QCOMPARE(open(newTask())->windowTitle(), QStringLiteral("New Task"));
        // Destroys the first window before the second one opens, so the two do not compete for
        // activation while open() waits.
        m_editor.reset();
        QCOMPARE(open(existingTask())->windowTitle(), QStringLiteral("Call the plumber"));
    }

    void receivedTaskIsReadOnly()
    {
        auto *ordinary = open(existingTask(Form::Ordinary), false);
        // The ordinary editor is opened only for its height and is never shown. The next open()
        // destroys it, so the number is kept and the pointer is not used again.
        const int ordinaryHeight = ordinary->height();
        auto *editor = open(existingTask(Form::Received));
        QVERIFY(editor);
        QVERIFY(editor->titleField()->isReadOnly());
        QVERIFY(editor->descView()->isReadOnly());
        // Empty notes: the notes panel goes, and the window shrinks by it.
        QVERIFY(!editor->notePanel()->isVisible());
        // A hidden panel still reports its own height, so the expected window height can be worked
        // out from it. For example, a panel of 60 in an ordinary window of 400 would have to leave
        // 340.
        QCOMPARE(editor->height(), ordinaryHeight - editor->notePanel()->height());
        QVERIFY(editor->starttimeField()->isVisible());
        // The task still counts as one with received notes although the notes are empty and their
        // panel is hidden.
        QVERIFY(editor->notesReceived());
    }

    void sentTaskLosesTimeRepeatContextAndPriority()
    {
        // Notes are passed in so that there is something for the notes panel to show; the received
        // form above loses that panel when the notes are empty.
        auto *editor = open(existingTask(Form::Sent, QStringLiteral("Bring the key")));
        QVERIFY(editor);
        QVERIFY(editor->isSentTask());
        QVERIFY(editor->notePanel()->isVisible());
        QVERIFY(!editor->timePanel()->isVisible());
        QVERIFY(!editor->repeatPanel()->isVisible());
        QVERIFY(!editor->contextField()->isVisible());
        QVERIFY(!editor->priorityField()->isVisible());
        QVERIFY(editor->autoCompleteCheckbox()->isVisible());
        QVERIFY(editor->remindersField()->isVisible());
        QCOMPARE(editor->starttimeField()->text(), QVLocalizedString("waiting"));
    }

    void fieldsShowTheTask()
    {
        const TaskPtr task = existingTask();
        auto project = storeProject(QStringLiteral("Garden"), QVProjectStatusActive);
        task->setProject(project);
        // A fresh uuid belongs to none of the stored contexts, so the token "Office" expected
        // below has to come from the title that the task itself carries.
        task->setContextId(newUuid());
        task->setContextTitle(QStringLiteral("Office"));
        task->setTags({QStringLiteral("a"), QStringLiteral("b")});
        task->setPriority(2);
        auto *editor = open(task, false);
        QCOMPARE(editor->projectField()->tokens(), QStringList{QStringLiteral("Garden")});
        QVERIFY(!editor->projectField()->isEnabled());
        // The window is not shown in this test, so isVisible() would be false whatever the editor
        // did. isHidden() tells whether the button itself was hidden.
        QVERIFY(!editor->button(QStringLiteral("clearProjectButton"))->isHidden());
        QCOMPARE(editor->contextField()->tokens(), QStringList{QStringLiteral("Office")});
        QVERIFY(!editor->contextField()->isEnabled());
        // A field's name shows only while it is empty.
        QVERIFY(editor->contextField()->editor()->placeholderText().isEmpty());
        QCOMPARE(editor->tagsField()->tokens(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // Tags can be added one after another, so the field stays enabled with values in it.
        // Project and context take a single value and are locked once they have one, until their
        // clear button is used.
        QVERIFY(editor->tagsField()->isEnabled());
        QCOMPARE(editor->priorityField()->text(), QVDefines::priorityTitle(2));
        QVERIFY(editor->hasProject());
        // Clearing the project empties and enables the field and tells the box picker.
        editor->clearProject();
        QVERIFY(editor->projectField()->tokens().isEmpty());
        QVERIFY(editor->projectField()->isEnabled());
        QVERIFY(editor->replicaTask()->projectId().isEmpty());
        // The box picker keeps its own note of whether the task has a project. Clearing the field
        // and the copy without telling it would leave the picker with an outdated answer.
        QVERIFY(!editor->getBoxPickerCtrl()->hasProject());
        editor->clearContext();
        QVERIFY(editor->replicaTask()->contextId().isEmpty());
        QVERIFY(editor->replicaTask()->contextTitle().isEmpty());
        QVERIFY(editor->contextField()->isEnabled());
        QCOMPARE(editor->contextField()->editor()->placeholderText(), QVLocalizedString("context"));
    }

    void completedTaskNamesTheBoxOfItsDates()
    {
        const TaskPtr task = existingTask();
        task->setCompleted(QVDate::now());
        auto *editor = open(task, false);
        // The task has no start date, so the box derived from its dates is "next". The completion
        // date set above does not change the name that the field shows.
        QCOMPARE(editor->starttimeField()->text(), QVLocalizedString("next"));
        QVERIFY(editor->replicaTask()->completed().isValid());
    }

    void repeatInstanceRefusesARule()
    {
        const TaskPtr task = existingTask();
        // Having a repeat number is what makes the task one instance of a repeating task. Such a
        // task cannot take a rule of its own, and the field says so in its placeholder.
        task->setRepeatNo(QStringLiteral("20261214"));
        auto *editor = open(task);
        QVERIFY(!editor->repeatField()->isEnabled());
        QVERIFY(!editor->button(QStringLiteral("repeatBtn"))->isEnabled());
        QCOMPARE(editor->repeatField()->placeholderText(), QVLocalizedString("sub_repeater_task_cannot_set_repeater_msg"));
        // Calls the editor's callback directly, past the disabled field. The editor has to refuse
        // on its own account too, otherwise a picker would open for a task that cannot take a
        // rule.
        editor->textFieldDidRefuseFirstResponder(editor->repeatField());
        QVERIFY(!popupContent());
    }

    void wideRemindersTakeTwoLines()
    {
        const TaskPtr task = existingTask();
        task->setAllday(false);
        task->setStartAt(localDate(2026, 12, 20, 9));
        QList<ReminderPtr> reminders;
        // Six absolute reminders, one at 8:30 on each day from the 15th to the 20th, give a text
        // too wide for one line. The field then has to be 35 high, and clearing the reminders
        // brings it back to 22.
        for (int day : {15, 16, 17, 18, 19, 20}) {
            auto reminder = std::make_shared<Reminder>();
            reminder->setView(Reminder::ViewAbsolute);
            reminder->setTime(localDate(2026, 12, day, 8, 30));
            reminders << reminder;
        }
        task->setReminders(reminders);
        auto *editor = open(task, false);
        QCOMPARE(editor->remindersField()->height(), 35);
        editor->clearReminders();
        QCOMPARE(editor->remindersField()->height(), 22);
        QVERIFY(editor->replicaTask()->reminders().isEmpty());
        QVERIFY(editor->button(QStringLiteral("clearRemindersButton"))->isHidden());
    }

    // ---- Pickers ----

    void pickerOpens_data()
    {
        // The setup column names one special condition: "completed" is set on the task before the
        // editor opens, "assignee" is entered in the field afterwards. An empty icon column means
        // that the button state is not checked. The rows show that a completed task still takes a
        // deadline but no reminders and no repeat rule, and that an assignee blocks the start
        // picker.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("icon");
        QTest::newRow("start") << "starttimeField" << "" << true << "startAtButton";
        QTest::newRow("start with assignee") << "starttimeField" << "assignee" << false << "";
        QTest::newRow("deadline") << "deadlineField" << "completed" << true << "";
        QTest::newRow("reminders") << "remindersField" << "" << true << "reminderButton";
        QTest::newRow("reminders completed") << "remindersField" << "completed" << false << "";
        QTest::newRow("repeat") << "repeatField" << "" << true << "repeatBtn";
        QTest::newRow("repeat completed") << "repeatField" << "completed" << false << "";
        QTest::newRow("priority") << "priorityField" << "" << true << "priorityButton";
    }
    void pickerOpens()
    {
        QFETCH(QString, field);
        QFETCH(QString, setup);
        QFETCH(bool, opens);
        QFETCH(QString, icon);
        const TaskPtr task = existingTask();
        if (setup == QLatin1String("completed"))
            task->setCompleted(QVDate::now());
        auto *editor = open(task);
        QVERIFY(editor);
        if (setup == QLatin1String("assignee"))
            editor->assignField()->setTokens({QStringLiteral("Carol (carol@example.com)")});
        // Looks the field up by type and object name together. A renamed field, or one of another
        // class, gives null and stops the test here with a clear reason.
        auto *target = editor->findChild<KXTextFieldRefuseFirstResponder *>(field);
        QVERIFY(target);
        // These fields do not take the focus on a click; they report the refusal, and the editor
        // answers by opening the matching picker. The tests call that callback in place of a
        // click.
        editor->textFieldDidRefuseFirstResponder(target);
        QCOMPARE(popupContent() != nullptr, opens);
        if (!icon.isEmpty())
            QVERIFY(editor->button(icon)->isChecked());
    }

    void boxAnswers_data()
    {
        // Covers boxes that are settled by a single answer. Today for a timed task and Scheduled
        // lead on to a second picker and have tests of their own below.
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("inlineShown");
        QTest::newRow("tomorrow") << int(QVBoxTypeTomorrow) << true;
        QTest::newRow("next") << int(QVBoxTypeNext) << false;
        QTest::newRow("someday") << int(QVBoxTypeSomeday) << false;
    }
    void boxAnswers()
    {
        QFETCH(int, box);
        QFETCH(bool, inlineShown);
        const TaskPtr task = existingTask();
        auto *editor = open(task);
        editor->textFieldDidRefuseFirstResponder(editor->starttimeField());
        // Taken before the answer is given, so it holds the task as it was. The shared box rule is
        // applied to this copy and the editor's result compared with it, which checks that the
        // editor follows the same rule without repeating its dates here. Copied after the answer,
        // it would already contain the result and prove nothing.
        const TaskPtr expected = editor->replicaTask()->copy();
        QVBoxPickAnswer::applyToTask(*expected, box);
        editor->boxPickerDidSelectBox(editor->getBoxPickerCtrl(), box);
        QCOMPARE(editor->replicaTask()->startAt(), expected->startAt());
        QCOMPARE(editor->replicaTask()->attribute(), expected->attribute());
        QCOMPARE(editor->replicaTask()->allday(), expected->allday());
        // Tomorrow gives the task a start date, so the inline start picker appears. Next and
        // Someday leave it out of sight.
        QCOMPARE(editor->startTimePicker()->isVisible(), inlineShown);
        QVERIFY(!popupContent());
        QVERIFY(!editor->button(QStringLiteral("startAtButton"))->isChecked());
    }

    void todayForTimedTaskAsksForTheTime()
    {
        const TaskPtr task = existingTask();
        // A timed task needs an hour as well as a day, so Today cannot be settled by the box
        // alone. This setting is what sends the editor on to the time picker.
        task->setAllday(false);
        auto *editor = open(task);
        editor->textFieldDidRefuseFirstResponder(editor->starttimeField());
        editor->boxPickerDidSelectBox(editor->getBoxPickerCtrl(), QVBoxTypeToday);
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        // The time picker is shown as a child inside the same popup, so the popup stays open
        // between the two questions. Its tag records which question it is asking, and the editor
        // needs that to place the answer.
        QCOMPARE(manager.currentChildViewController(), editor->starttimePickerCtrl());
        QCOMPARE(editor->starttimePickerCtrl()->kPickerTag(), QVDateTimePickerViewController::StartAfterTodayTag);
        QVERIFY(editor->starttimePickerCtrl()->isDetailTimeMode());
        // Nothing changes before the time is picked.
        QVERIFY(editor->replicaTask()->startAt().isNull());
        const QVDate picked = localDate(2026, 12, 14, 15, 30);
        editor->datetimePickerDidPickDate(editor->starttimePickerCtrl(), picked);
        // The picked moment is stored as it is, 15:30 on the 14th, and the task becomes a planned
        // one. The popup closes only with this second answer.
        QCOMPARE(editor->replicaTask()->startAt(), picked);
        QCOMPARE(editor->replicaTask()->attribute(), qint32(QVTaskAttributePlan));
        QVERIFY(editor->startTimePicker()->isVisible());
        QCOMPARE(editor->starttimeField()->text(), QVLocalizedString("today"));
        QVERIFY(!popupContent());
    }

    void scheduledAsksForTheDay()
    {
        auto *editor = open(existingTask());
        editor->textFieldDidRefuseFirstResponder(editor->starttimeField());
        editor->boxPickerDidSelectBox(editor->getBoxPickerCtrl(), QVBoxTypeScheduled);
        QCOMPARE(editor->starttimePickerCtrl()->kPickerTag(), QVDateTimePickerViewController::StartDateTag);
        // Choosing Scheduled merely opens the day picker. The copy must stay without a start until
        // a day is picked, so that leaving the picker changes nothing.
        QVERIFY(editor->replicaTask()->startAt().isNull());
    }

    void deadlineAnswers_data()
    {
        // The task has no start date. With the clock at 14 December, a deadline at 18:00 on the
        // 13th is already past, so the start is set to that same moment and the task becomes
        // planned. A deadline on the 21st leaves the start empty.
        QTest::addColumn<QVDate>("deadline");
        QTest::addColumn<bool>("startSet");
        QTest::newRow("yesterday sets the start") << localDate(2026, 12, 13, 18) << true;
        QTest::newRow("next week leaves it") << localDate(2026, 12, 21, 18) << false;
    }
    void deadlineAnswers()
    {
        QFETCH(QVDate, deadline);
        QFETCH(bool, startSet);
        auto *editor = open(existingTask());
        editor->textFieldDidRefuseFirstResponder(editor->deadlineField());
        QCOMPARE(editor->deadlinePickerCtrl()->kPickerTag(), QVDateTimePickerViewController::DeadlineTag);
        editor->datetimePickerDidPickDate(editor->deadlinePickerCtrl(), deadline);
        QCOMPARE(editor->replicaTask()->endAt(), deadline);
        QCOMPARE(editor->replicaTask()->startAt().isValid(), startSet);
        if (startSet) {
            QCOMPARE(editor->replicaTask()->startAt(), deadline);
            QCOMPARE(editor->replicaTask()->attribute(), qint32(QVTaskAttributePlan));
        }
        QVERIFY(editor->deadLinePicker()->isVisible());
        QVERIFY(!editor->button(QStringLiteral("clearDeadlineButton"))->isHidden());
        QVERIFY(!popupContent());
        // Clearing the deadline also takes the inline deadline picker away. The start that a past
        // deadline brought along is not checked here.
        editor->clearDeadline();
        QVERIFY(editor->replicaTask()->endAt().isNull());
        QVERIFY(!editor->deadLinePicker()->isVisible());
    }

    void alldaySwitchesModes()
    {
        const TaskPtr task = existingTask();
        task->setAllday(false);
        task->setStartAt(localDate(2026, 12, 16, 9, 30));
        auto *editor = open(task);
        QVERIFY(editor->startTimePicker()->showsTime());
        // The handler is called without a click on the checkbox, so the editor itself has to bring
        // the checkbox into line. The two inline pickers and the popup's start picker must drop
        // the time together, or one of them could still offer an hour for an all-day task.
        editor->alldayChanged(true);
        QVERIFY(editor->replicaTask()->allday());
        QVERIFY(editor->alldayCheckbox()->isChecked());
        QVERIFY(!editor->startTimePicker()->showsTime());
        QVERIFY(!editor->deadLinePicker()->showsTime());
        QVERIFY(!editor->starttimePickerCtrl()->isDetailTimeMode());
    }

    // A reminder "At start time" of a task starting later today: the all-day switch moves it to
    // the past midnight with the start, where it would never remind; the field shows it in red.
    // A repeating task's is not marked: its later instances still remind.
    void alldaySwitchMarksAReminderMovedBeforeNow()
    {
        const TaskPtr task = existingTask();
        task->setAllday(false);
        task->setStartAt(localDate(2026, 12, 14, 16));
        auto reminder = std::make_shared<Reminder>();
        reminder->setRelativeReminder();
        // The reminder is at 16:00, the same as the start, and the clock stands at 10:20, so it is
        // still ahead and shown in the normal colour. After the switch the start is 00:00 on the
        // 14th and the reminder moves there with it, which is before 10:20 and therefore red.
        reminder->setTime(localDate(2026, 12, 14, 16));
        task->setReminders({reminder});
        auto *editor = open(task);
        // The normal colour is read from the field and not written as a constant, since it depends
        // on the palette. The last check needs it again, to see that the red is taken back.
        const QColor normal = editor->remindersField()->palette().color(QPalette::Text);
        QVERIFY(normal != QColor(Qt::red));
        editor->alldayChanged(true);
        QCOMPARE(editor->replicaTask()->reminders().first()->time(), localDate(2026, 12, 14));
        QCOMPARE(editor->remindersField()->palette().color(QPalette::Text), QColor(Qt::red));
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QVStrRepeaterModeDaily);
        rule->setCycle(1);
        // The rule is put straight into the copy, past the repeat picker, so the field has to be
        // refreshed by hand on the next line.
        editor->replicaTask()->setLegacyRepeater(rule);
        editor->updateRemindersField();
        QCOMPARE(editor->remindersField()->palette().color(QPalette::Text), normal);
    }

    void priorityAnswer()
    {
        auto *editor = open(existingTask());
        editor->textFieldDidRefuseFirstResponder(editor->priorityField());
        QVERIFY(m_parts.priority);
        // The fake picker must be given the working copy. If it had the stored task, a picked
        // priority would get round Cancel.
        QCOMPARE(m_parts.priority->task, editor->replicaTask());
        // Answers through the delegate that the editor set on the picker. One answer has to update
        // the copy, the field's text and the icon, and close the popup.
        m_parts.priority->delegate->priorityPickerDidSelectPriority(m_parts.priority, 3);
        QCOMPARE(editor->replicaTask()->priority(), qint64(3));
        QCOMPARE(editor->priorityField()->text(), QVDefines::priorityTitle(3));
        QVERIFY(!editor->button(QStringLiteral("priorityButton"))->isChecked());
        QVERIFY(!popupContent());
    }

    void repeatOnTaskWithoutStartMakesItTodayAllDay()
    {
        auto *editor = open(existingTask());
        editor->textFieldDidRefuseFirstResponder(editor->repeatField());
        QVERIFY(m_parts.repeat);
        QCOMPARE(m_parts.repeat->owner.data(), static_cast<QObject *>(editor));
        // A task without a rule is offered daily with a cycle of 1 as the starting point, so the
        // rule can be accepted without touching anything.
        QCOMPARE(m_parts.repeat->rule->mode(), QString(QVStrRepeaterModeDaily));
        QCOMPARE(m_parts.repeat->rule->cycle(), qint64(1));
        m_parts.repeat->answer();
        // A repeat rule needs a date to count from. With no start on the task, the answer supplies
        // today as an all-day start and makes the task planned.
        QCOMPARE(editor->replicaTask()->startAt(), QVDate::today());
        QVERIFY(editor->replicaTask()->allday());
        QCOMPARE(editor->replicaTask()->attribute(), qint32(QVTaskAttributePlan));
        QVERIFY(editor->startTimePicker()->isVisible());
        QVERIFY(!editor->repeatField()->text().isEmpty());
        QVERIFY(!popupContent());
        // Revert puts back the rule the task opened with (none).
        editor->revertRepeat();
        QVERIFY(!editor->replicaTask()->legacyRepeater());
    }

    void reminderListClosedSavesIntoTheCopy()
    {
        const TaskPtr task = existingTask();
        task->setAllday(false);
        task->setStartAt(localDate(2026, 12, 16, 9));
        auto *editor = open(task);
        editor->textFieldDidRefuseFirstResponder(editor->remindersField());
        ReminderPickerViewController *picker = editor->reminderPicker();
        QVERIFY(picker);
        QCOMPARE(picker->ownerCtr(), static_cast<QObject *>(editor));
        picker->selectRow(1);
        picker->toggleState(true);
        // The reminder list has no separate confirmation here: closing the popup is what writes
        // the ticked rows into the copy. The stored task must still have no reminders afterwards.
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
        QCOMPARE(int(editor->replicaTask()->reminders().size()), 1);
        QVERIFY(!editor->remindersField()->text().isEmpty());
        QVERIFY(!editor->button(QStringLiteral("reminderButton"))->isChecked());
        QVERIFY(task->reminders().isEmpty());
    }

    // ---- Token fields ----

    void projectCompletionPreselectsExactPrefix()
    {
        auto *editor = open(newTask(), false);
        // Starts at -1 so that the 0 expected below can only have been written by the call.
        qint64 selected = -1;
        const QStringList list = editor->KXTokenFieldCompletionsForSubstring(editor->projectField(), QStringLiteral("pro"), 0, &selected);
        // The expected order puts the name that begins with the typed text in the same case first,
        // then the one that begins with it in another case, then the one that has it inside. The
        // first entry is the one preselected.
        QCOMPARE(list, (QStringList{QStringLiteral("prototype"), QStringLiteral("Project X"), QStringLiteral("Improve")}));
        QCOMPARE(selected, qint64(0));
    }

    void tagCompletionLeavesOutChosenTags()
    {
        auto *editor = open(newTask(), false);
        editor->tagsField()->setTokens({QStringLiteral("a"), QStringLiteral("b")});
        // "c" is typed but not yet a token, so it must still be offered, while the tokens "a" and
        // "b" must not. The typed text stays in the field's editor and does not count as a chosen
        // tag.
        editor->tagsField()->editor()->setText(QStringLiteral("c"));
        // Passes null for the selected index, so the completion must cope with a caller that does
        // not want one.
        QCOMPARE(editor->KXTokenFieldCompletionsForSubstring(editor->tagsField(), QString(), 2, nullptr),
                 QStringList{QStringLiteral("c")});
        QCOMPARE(editor->KXTokenFieldCompletionsOnClick(editor->tagsField()), QStringList{QStringLiteral("c")});
        QVERIFY(editor->button(QStringLiteral("tagButton"))->isChecked());
    }

    void sentContactNotOfferedAgain()
    {
        auto *editor = open(existingTask(Form::Sent), false);
        const QStringList list = editor->completionsForFields(editor->assignField());
        // The sent task already has Bob as its receiver, so Carol is the one contact left to
        // offer.
        QCOMPARE(list, QStringList{QStringLiteral("Carol (carol@example.com)")});
    }

    void assigneeChangesTheForm()
    {
        const TaskPtr task = existingTask();
        task->setContextId(newUuid());
        task->setContextTitle(QStringLiteral("Office"));
        task->setAllday(true);
        task->setStartAt(QVDate::today());
        task->setAttribute(QVTaskAttributePlan);
        auto *editor = open(task);
        QVERIFY(editor->startTimePicker()->isVisible());
        const QString bob = editor->completionsForFields(editor->assignField()).first();
        editor->assignField()->setTokens({bob});
        // Reports the change as the field would after user input. This is the step at which the
        // form takes on its assigned shape: no context, no inline start, the auto-complete
        // checkbox shown, "waiting" as the start and "send" on the button.
        editor->KXTokenFieldDidChange(editor->assignField());
        QVERIFY(editor->contextField()->tokens().isEmpty());
        QVERIFY(!editor->contextField()->isEnabled());
        QVERIFY(!editor->startTimePicker()->isVisible());
        QVERIFY(editor->autoCompleteCheckbox()->isVisible());
        QCOMPARE(editor->starttimeField()->text(), QVLocalizedString("waiting"));
        QCOMPARE(editor->saveBtn()->text(), QVLocalizedString("send"));
        editor->clearAssignment();
        // Office comes back after the assignment is cleared. Emptying the context field for an
        // assignee must therefore not lose the context, or a receiver chosen by mistake would cost
        // the user a value.
        QCOMPARE(editor->contextField()->tokens(), QStringList{QStringLiteral("Office")});
        // The field is disabled before and after the clearing, for different reasons: an assigned
        // task takes no context, and afterwards the field is locked because it holds a value
        // again.
        QVERIFY(!editor->contextField()->isEnabled());
        QVERIFY(editor->startTimePicker()->isVisible());
        QVERIFY(!editor->autoCompleteCheckbox()->isVisible());
        QCOMPARE(editor->saveBtn()->text(), QVLocalizedString("save"));
        QCOMPARE(editor->starttimeField()->text(), QVLocalizedString("today"));
    }

    // The e-mail goes with the contact the list offered; a name with parentheses of its own
    // would give a wrong address if it were read back from "name (e-mail)".
    void assigneeEmailTravelsWithTheToken()
    {
        auto *editor = open(newTask(), false);
        const QStringList offered = editor->completionsForFields(editor->assignField());
        const QString bob = QStringLiteral("Bob (work) (bob@example.com)");
        QVERIFY(offered.contains(bob));
        editor->assignField()->setTokens({bob});
        // Looking for the first parenthesis in this token would find "(work)" and not the address.
        // The gathered assignee therefore carries the whole text and the e-mail as two separate
        // values.
        const QVTaskEditFields fields = editor->gatherFields();
        QCOMPARE(fields.assignees.size(), 1);
        QCOMPARE(fields.assignees.first().text, bob);
        QCOMPARE(fields.assignees.first().email, QStringLiteral("bob@example.com"));
    }

    void endEditingLocksAChosenValue()
    {
        auto *editor = open(newTask(), false);
        editor->projectField()->setTokens({QStringLiteral("Improve")});
        // The change alone already makes the editor and the box picker aware of the project. The
        // locking waits for the end of editing, since a field disabled earlier would stop the user
        // while still typing.
        editor->KXTokenFieldDidChange(editor->projectField());
        QVERIFY(editor->hasProject());
        QVERIFY(editor->getBoxPickerCtrl()->hasProject());
        editor->KXTokenFieldDidEndEditing(editor->projectField());
        QVERIFY(!editor->projectField()->isEnabled());
        QVERIFY(!editor->button(QStringLiteral("clearProjectButton"))->isHidden());
        editor->tagsField()->setTokens({QStringLiteral("a")});
        editor->KXTokenFieldDidEndEditing(editor->tagsField());
        QVERIFY(editor->tagsField()->isEnabled());
        QVERIFY(!editor->button(QStringLiteral("clearTagsButton"))->isHidden());
    }

    void secondRowOfTagsGrowsTheWindow()
    {
        auto *editor = open(newTask(), false);
        const int height = editor->height();
        const int buttons = editor->btnPanel()->y();
        // A second row of tags makes the window taller by the row and a gap of 2, and the button
        // panel moves down by the same amount so that the new row does not run into it.
        editor->tokenFieldDidChangeHeight(editor->tagsField(), KXTokenField::SecondRowHeight);
        QCOMPARE(editor->height(), height + KXTokenField::SecondRowHeight + 2);
        QCOMPARE(editor->btnPanel()->y(), buttons + KXTokenField::SecondRowHeight + 2);
        // A height reported by another token field must leave the window alone, so the height
        // expected is the one from the tags.
        editor->tokenFieldDidChangeHeight(editor->projectField(), 20);
        QCOMPARE(editor->height(), height + KXTokenField::SecondRowHeight + 2);
    }

    // ---- Focus ----

    void tabOrder_data()
    {
        // The form column decides which stops exist. "started" has a start date and so an inline
        // picker, "inProject" has a locked project field, "new" is the short form and "newShown"
        // the same after showing more. "sent" lacks time, repeat, context and priority, and
        // "received" has a read-only title and notes.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("to");
        QTest::newRow("title>notes") << "existing" << "titleField" << true << "descView";
        QTest::newRow("notes>start") << "existing" << "descView" << true << "starttimeField";
        QTest::newRow("start>deadline") << "existing" << "starttimeField" << true << "deadlineField";
        // With a start date set, the inline start picker becomes a stop of its own between the
        // start field and the deadline. The backward row from the deadline checks the same stop
        // from the other side.
        QTest::newRow("start>inline") << "started" << "starttimeField" << true << "startTimePicker";
        QTest::newRow("deadline>project") << "existing" << "deadlineField" << true << "projectField";
        // A chosen project disables its field, so Tab has to pass over it and go on to the context
        // instead of landing on something that cannot take input.
        QTest::newRow("deadline>context (project chosen)") << "inProject" << "deadlineField" << true << "contextField";
        QTest::newRow("project>context") << "existing" << "projectField" << true << "contextField";
        QTest::newRow("context>priority") << "existing" << "contextField" << true << "priorityField";
        QTest::newRow("priority>tags") << "existing" << "priorityField" << true << "tagsField";
        // The short form ends at the tags because repeat, reminders and assignee are hidden, so
        // Tab goes round to the title. After showing more, the same key goes on to the repeat
        // field.
        QTest::newRow("tags>title (short form)") << "new" << "tagsField" << true << "titleField";
        QTest::newRow("tags>repeat (after show more)") << "newShown" << "tagsField" << true << "repeatField";
        QTest::newRow("tags>reminders (sent)") << "sent" << "tagsField" << true << "remindersField";
        QTest::newRow("project>tags (sent)") << "sent" << "projectField" << true << "tagsField";
        QTest::newRow("repeat>reminders") << "existing" << "repeatField" << true << "remindersField";
        QTest::newRow("reminders>assignee") << "existing" << "remindersField" << true << "assignField";
        QTest::newRow("assignee>title") << "existing" << "assignField" << true << "titleField";
        // The title and notes of a received task are read-only, so the round begins again at the
        // start field and not at the title.
        QTest::newRow("assignee>start (received)") << "received" << "assignField" << true << "starttimeField";
        QTest::newRow("title<tags (short form)") << "new" << "titleField" << false << "tagsField";
        QTest::newRow("title<assignee") << "existing" << "titleField" << false << "assignField";
        QTest::newRow("notes<title") << "existing" << "descView" << false << "titleField";
        QTest::newRow("start<notes") << "existing" << "starttimeField" << false << "descView";
        QTest::newRow("start<assignee (received)") << "received" << "starttimeField" << false << "assignField";
        QTest::newRow("deadline<start") << "existing" << "deadlineField" << false << "starttimeField";
        QTest::newRow("deadline<inline start") << "started" << "deadlineField" << false << "startTimePicker";
        QTest::newRow("project<deadline") << "existing" << "projectField" << false << "deadlineField";
        // The sent form hides the time panel, so Shift-Tab from the project goes to the assignee
        // where the ordinary form would go to the deadline.
        QTest::newRow("project<assignee (sent)") << "sent" << "projectField" << false << "assignField";
        QTest::newRow("context<project") << "existing" << "contextField" << false << "projectField";
        QTest::newRow("context<deadline (project chosen)") << "inProject" << "contextField" << false << "deadlineField";
        QTest::newRow("priority<context") << "existing" << "priorityField" << false << "contextField";
        QTest::newRow("tags<priority") << "existing" << "tagsField" << false << "priorityField";
        QTest::newRow("tags<project (sent)") << "sent" << "tagsField" << false << "projectField";
        QTest::newRow("repeat<tags") << "existing" << "repeatField" << false << "tagsField";
        QTest::newRow("reminders<repeat") << "existing" << "remindersField" << false << "repeatField";
        QTest::newRow("reminders<tags (sent)") << "sent" << "remindersField" << false << "tagsField";
        QTest::newRow("assignee<reminders") << "existing" << "assignField" << false << "remindersField";
    }
    void tabOrder()
    {
        QFETCH(QString, form);
        QFETCH(QString, from);
        QFETCH(bool, forward);
        QFETCH(QString, to);
        TaskPtr task;
        // Matches both "new" and "newShown"; the two differ only in the call to
        // showMoreAttribute() after opening. The sent and received tasks get notes here so that
        // the notes panel has something to show.
        if (form.startsWith(QLatin1String("new")))
            task = newTask();
        else if (form == QLatin1String("sent"))
            task = existingTask(Form::Sent, QStringLiteral("notes"));
        else if (form == QLatin1String("received"))
            task = existingTask(Form::Received, QStringLiteral("notes"));
        else
            task = existingTask();
        if (form == QLatin1String("started")) {
            task->setStartAt(localDate(2026, 12, 16, 9));
            task->setAttribute(QVTaskAttributePlan);
        }
        if (form == QLatin1String("inProject"))
            task->setProject(storeProject(QStringLiteral("Kitchen"), QVProjectStatusActive));
        auto *editor = open(task);
        QVERIFY(editor);
        if (form == QLatin1String("newShown"))
            editor->showMoreAttribute();
        QWidget *source = editor->findChild<QWidget *>(from);
        QVERIFY(source);
        // The keyboard focus of a token field sits in its inner editor, so that is where it has to
        // be put. moveFocus() is still given the field itself, and focusName() turns the editor
        // back into its field for the comparison.
        if (auto *field = qobject_cast<KXTokenField *>(source))
            field->editor()->setFocus();
        else
            source->setFocus();
        editor->moveFocus(source, forward);
        QCOMPARE(focusName(editor), to);
    }

    // Tab in the title and the notes moves the focus; the notes never get a tab character.
    void tabKeyInNotesMovesOn()
    {
        auto *editor = open(existingTask());
        editor->descView()->setFocus();
        // Sends a real key event, unlike the table above, which calls moveFocus() directly. A text
        // edit would normally insert a tab character, so the key must be caught before the notes
        // handle it.
        QTest::keyClick(editor->descView(), Qt::Key_Tab);
        QCOMPARE(focusName(editor), QStringLiteral("starttimeField"));
        QVERIFY(!editor->descView()->toPlainText().contains(QLatin1Char('\t')));
        // The icon beside a field is checked while the field has the focus and unchecked when the
        // focus leaves. The second Tab checks that the icon is released again.
        QVERIFY(editor->button(QStringLiteral("startAtButton"))->isChecked());
        QTest::keyClick(editor->starttimeField(), Qt::Key_Tab);
        QCOMPARE(focusName(editor), QStringLiteral("deadlineField"));
        QVERIFY(!editor->button(QStringLiteral("startAtButton"))->isChecked());
    }

    void tabKeyInTokenAndDateControls()
    {
        auto *editor = open(newTask());
        editor->tagsField()->editor()->setFocus();
        QTest::keyClick(editor->tagsField()->editor(), Qt::Key_Tab);
        // The completion list goes; the window stays.
        QVERIFY(editor->isVisible());
        QCOMPARE(focusName(editor), QStringLiteral("titleField"));
        // Qt reports Shift-Tab as Key_Backtab with the Shift modifier, so the test has to send
        // that pair and not Key_Tab with Shift.
        QTest::keyClick(editor->titleField(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(editor), QStringLiteral("tagsField"));
        QVERIFY(editor->button(QStringLiteral("tagButton"))->isChecked());
        // Answering Tomorrow is the short way to make the inline start picker appear, which gives
        // the test a date control to press Tab in.
        editor->boxPickerDidSelectBox(editor->getBoxPickerCtrl(), QVBoxTypeTomorrow);
        QVERIFY(editor->startTimePicker()->isVisible());
        editor->startTimePicker()->setFocus();
        QTest::keyClick(editor->startTimePicker(), Qt::Key_Tab);
        QCOMPARE(focusName(editor), QStringLiteral("deadlineField"));
    }

    // The window goes while a picker of its is shown: the popup closes with it.
    void closingWithAPopupOpen()
    {
        auto *editor = open(existingTask());
        editor->textFieldDidRefuseFirstResponder(editor->remindersField());
        // A QPointer turns null when the picker is destroyed, so the check after the reset can
        // tell whether it is gone. A raw pointer would dangle there.
        QPointer<ReminderPickerViewController> picker = editor->reminderPicker();
        QVERIFY(picker);
        QCOMPARE(picker->ownerCtr(), static_cast<QObject *>(editor));
        // Nothing dismisses the popup beforehand, so destroying the editor has to take the popup
        // and its picker along. Otherwise a picker would stay on screen whose owner no longer
        // exists.
        m_editor.reset();
        QVERIFY(!picker);
        QVERIFY(!popupContent());
    }

    void shortcuts_data()
    {
        // An empty target means that the key does nothing. The modifier decides between fields
        // that share a letter: P goes to the project with Ctrl, to the priority with Alt and
        // nowhere alone, while T goes to the title with Ctrl and to the tags alone or with Alt.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("to");
        QTest::newRow("C") << int(Qt::Key_C) << 0 << "contextField";
        QTest::newRow("Alt+P") << int(Qt::Key_P) << int(Qt::AltModifier) << "priorityField";
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << "projectField";
        QTest::newRow("P") << int(Qt::Key_P) << 0 << "";
        QTest::newRow("Ctrl+T") << int(Qt::Key_T) << int(Qt::ControlModifier) << "titleField";
        QTest::newRow("T") << int(Qt::Key_T) << 0 << "tagsField";
        QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier) << "tagsField";
        QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier) << "descView";
        QTest::newRow("Alt+D") << int(Qt::Key_D) << int(Qt::AltModifier) << "deadlineField";
        QTest::newRow("D") << int(Qt::Key_D) << 0 << "";
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << "starttimeField";
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << "asignButton";
        QTest::newRow("X") << int(Qt::Key_X) << 0 << "";
    }
    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, to);
        auto *editor = open(existingTask());
        QVERIFY(editor);
        // No field holds the focus: the window takes the key.
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // With an empty target this compares the name with itself and always passes. For those
        // rows the check that counts is the next one, that no child has taken the focus.
        QCOMPARE(focusName(editor), to.isEmpty() ? focusName(editor) : to);
        if (to.isEmpty())
            QVERIFY(editor->focusWidget() == editor || !editor->focusWidget());
    }

    void lettersInAFieldStayThere()
    {
        auto *editor = open(existingTask());
        editor->titleField()->setFocus();
        editor->titleField()->clear();
        // Both letters are shortcuts when the window has the focus, C for the context and T for
        // the tags. Typed into the title they must arrive as text and leave the focus alone.
        QTest::keyClicks(editor->titleField(), QStringLiteral("ct"));
        QCOMPARE(editor->titleField()->text(), QStringLiteral("ct"));
        QCOMPARE(focusName(editor), QStringLiteral("titleField"));
    }

    // ---- Growing ----

    void notesGrowTheWindow()
    {
        auto *editor = open(existingTask(), false);
        const int height = editor->height();
        QString text;
        // Adds lines until the measured height reaches 80, because how many that takes depends on
        // the font. The measured value has to be able to reach 80, or the loop would not end.
        while (editor->measuredNotesHeight() < 80) {
            text += QStringLiteral("line\n");
            editor->descView()->setPlainText(text);
        }
        // The window and the notes view grow by the same amount, the current notes height less the
        // height at rest. If the rest height were 40 and the notes now took 84, both would be 44
        // taller.
        const int grown = qRound(editor->oldDescHeight()) - QVTaskEditWindowController::NotesRestHeight;
        QVERIFY(grown > 0);
        QCOMPARE(editor->height(), height + grown);
        QCOMPARE(editor->descView()->height(), QVTaskEditWindowController::NotesRestHeight + grown);
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("more\n");
        editor->descView()->setPlainText(text);
        // Forty more lines go past the limit, so the height stops at NotesMaxHeight however long
        // the text is. Clearing the text then has to return both heights exactly to where they
        // began, with nothing left over from the growing.
        QCOMPARE(editor->oldDescHeight(), double(QVTaskEditWindowController::NotesMaxHeight));
        editor->descView()->clear();
        QCOMPARE(editor->height(), height);
        QCOMPARE(editor->oldDescHeight(), double(QVTaskEditWindowController::NotesRestHeight));
    }

    // ---- Save and Cancel ----

    void gatheredFields()
    {
        const TaskPtr task = newTask();
        auto *editor = open(task, false);
        editor->titleField()->setText(QStringLiteral("Buy\nmilk"));
        editor->descView()->setPlainText(QStringLiteral("  two litres  "));
        editor->projectField()->setTokens({QStringLiteral("Improve")});
        editor->contextField()->setTokens({QStringLiteral("Office")});
        editor->tagsField()->setTokens({QStringLiteral("a"), QStringLiteral("b")});
        editor->autoCompleteCheckbox()->setChecked(true);
        const QVTaskEditFields fields = editor->gatherFields();
        // Gathering hands over the raw input: the line break in the title and the spaces around
        // the notes are still there. Any tidying belongs to a later step, not to the window.
        QCOMPARE(fields.title, QStringLiteral("Buy\nmilk"));
        QVERIFY(fields.notesEditable);
        QVERIFY(fields.notesFromView);
        QCOMPARE(fields.notesFromView(*task), QStringLiteral("  two litres  "));
        QCOMPARE(fields.projectTokens, QStringList{QStringLiteral("Improve")});
        QCOMPARE(fields.contextTokens, QStringList{QStringLiteral("Office")});
        QCOMPARE(fields.tagTokens, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(fields.assignees.isEmpty());
        QVERIFY(fields.autoComplete);
        // This destroys the first editor. The gathered fields are values and remain, but the
        // pointer to that editor must not be used from here on.
        auto *received = open(existingTask(Form::Received, QStringLiteral("x")), false);
        QVERIFY(!received->gatherFields().notesEditable);
    }

    void cancelTellsOnlyTheClosing()
    {
        RecordingDelegate delegate;
        auto *editor = open(existingTask());
        editor->setWindowDelegate(&delegate);
        editor->textFieldDidRefuseFirstResponder(editor->repeatField());
        QVERIFY(editor->repeatPicker());
        // Cancel has to undo what opening set up: the picker is released, the observer is taken
        // off the copy and the token field controller loses its delegate. The delegate hears once
        // that the window closed and nothing about an edit. The editor object itself survives,
        // because m_editor owns it, so it can still be asked afterwards.
        editor->cancel();
        QCOMPARE(delegate.resigned, 1);
        QVERIFY(delegate.edited.isEmpty());
        QVERIFY(!editor->repeatPicker());
        QVERIFY(!editor->replicaTask()->hasKVObserver());
        QVERIFY(!editor->tokenFieldCtrl()->delegate());
        QVERIFY(!editor->isVisible());
    }

    // The task was deleted or removed by a sync while the window was open: Save says so, as the
    // project and goal windows do, closes the window and stores nothing.
    void saveOfATaskGoneMeanwhile_data()
    {
        // Two ways for a task to vanish: false leaves the row in place with a deletion date, true
        // destroys the row. Save has to treat both as gone, so finding a row is not enough for it
        // to go on.
        QTest::addColumn<bool>("removed");
        QTest::newRow("deleted by a sync") << false;
        QTest::newRow("removed by a sync") << true;
    }
    void saveOfATaskGoneMeanwhile()
    {
        QFETCH(bool, removed);
        QVAlertUtils::setAlertViewClass<QuorvaTest::RecordingAlertView>();
        // Puts the normal alert back when the function is left, including through a failed check,
        // which returns early. Without it the recording alert would stay in place for the tests
        // that follow.
        const auto restoreAlerts = qScopeGuard([] { QVAlertUtils::setAlertViewClass(nullptr); });
        QStringList &alerts = QuorvaTest::RecordingAlertView::messages();
        // The message list is shared and outlives a single row of the table, so it is emptied
        // before the save that is to be measured.
        alerts.clear();
        const TaskPtr task = existingTask();
        QVERIFY(QVDatabase::current()->dbTask().save(task, true));
        RecordingDelegate delegate;
        auto *editor = open(QVDatabase::current()->dbTask().findById(task->uuid(), QString()));
        QVERIFY(editor);
        editor->setWindowDelegate(&delegate);
        // Gives Save a change that it could write. The unchanged title checked at the end then
        // shows that nothing was stored.
        editor->titleField()->setText(QStringLiteral("Call the plumber today"));
        const TaskPtr meanwhile = QVDatabase::current()->dbTask().findById(task->uuid(), QString());
        if (removed) {
            QVERIFY(QVDatabase::current()->dbTask().destroy(meanwhile));
        } else {
            meanwhile->setDeleted(QVDate::now());
            QVERIFY(QVDatabase::current()->dbTask().save(meanwhile, true));
        }
        // Counted after the test has made its own changes to the task, since those may write to
        // the log as well. Any difference found at the end then comes from the Save click alone.
        const qint64 operations = SQLiteManager::countWithSql(QStringLiteral("select count(*) from ZOperationLogs"), {});

        QTest::mouseClick(editor->saveBtn(), Qt::LeftButton);
        QCOMPARE(alerts, QStringList{QVLocalizedString("task_not_exist")});
        QVERIFY(!editor->isVisible());
        QCOMPARE(delegate.resigned, 1);
        QVERIFY(delegate.edited.isEmpty());
        const TaskPtr now = QVDatabase::current()->dbTask().findById(task->uuid(), QString());
        if (removed) {
            QVERIFY(!now);
        } else {
            QVERIFY(now && now->deleted().isValid());
            // The row that was only marked as deleted must keep its old title and its deletion
            // date; saving the edited copy would have changed the title.
            QCOMPARE(now->title(), task->title());
        }
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ZOperationLogs"), {}), operations);
    }

    void factoryMakesTheTaskEditor()
    {
        QVDesktopContentFactory factory;
        RecordingDelegate delegate;
        QWidget parent;
        // The delegate is handed over in braces and must come out again from windowDelegate()
        // unchanged. The factory returns a plain QWidget, so the cast below is what proves that a
        // task led to the task editor.
        QWidget *made = factory.makeEditor(existingTask(), &parent, {&delegate});
        auto *editor = qobject_cast<QVTaskEditWindowController *>(made);
        QVERIFY(editor);
        QCOMPARE(editor->windowDelegate(), static_cast<QVItemEditorWindowDelegate *>(&delegate));
        QCOMPARE(editor->titleField()->text(), QStringLiteral("Call the plumber"));
        // Deleted by hand while the delegate and the parent still exist. Qt takes a deleted child
        // out of its parent, so the parent does not delete it a second time.
        delete made;
    }
};

// The test class is declared in this source file, so the moc output has to be included here as
// well; without it the class would lack the meta-object through which Qt Test finds its slots.
QUORVA_TEST_MAIN(tst_QVTaskEditWindowController)
#include "tst_QVTaskEditWindowController_widgets.moc"
