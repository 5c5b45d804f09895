// The task edit window on a real X server: pictures of its forms and of each picker open under
// its field, and the popups' closing rules there (a press in the time picker beside the box list
// keeps the list; a press outside closes both).

#include "TaskEditTestFixture.h"

#include "QVDropWindowManager.h"
#include "QVNotesTextView.h"
#include "Reminder.h"
#include "TaskLocalAttachment.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

using namespace TaskEditTest;

namespace {

// Null counts as not visible, so a check after closing holds whether the manager hides its window
// or gives none back.
bool visible(QWidget *window)
{
    return window && window->isVisible();
}

// Fills the optional parts of a task so that the pictures show a value in each of those fields and
// the pickers open on real data. The reminder list test also builds on its single reminder.
TaskPtr fullTask()
{
    const TaskPtr task = existingTask(Form::Ordinary, QStringLiteral("Ask for the spare key first."));
    task->setAllday(false);
    task->setStartAt(localDate(2026, 12, 16, 9, 30));
    task->setAttribute(QVTaskAttributePlan);
    task->setEndAt(localDate(2026, 12, 18, 17, 0));
    task->setPriority(2);
    task->setTags({QStringLiteral("home"), QStringLiteral("errands")});
    task->setContextId(newUuid());
    task->setContextTitle(QStringLiteral("Phone"));
    auto reminder = std::make_shared<Reminder>();
    reminder->setView(Reminder::ViewAbsolute);
    // An absolute reminder, 90 minutes before the 9:30 start.
    reminder->setTime(localDate(2026, 12, 16, 8, 0));
    task->setReminders({reminder});
    return task;
}

} // namespace

// The test object holds the fake parts for the whole run and one editor at a time. Each test opens
// its own editor, and cleanup takes it away again.
class tst_QVTaskEditPictures : public QObject
{
    Q_OBJECT

    FakeParts m_parts;
    // Kept as a member so that the window outlives open() and is still there for cleanup when a
    // check returns early from a test.
    std::unique_ptr<QVTaskEditWindowController> m_editor;

    // The pointer is borrowed from m_editor and is good until the next open() or cleanup. On null
    // the editor still exists; it just did not reach the screen in time.
    QVTaskEditWindowController *open(const TaskPtr &task)
    {
        m_editor = std::make_unique<QVTaskEditWindowController>();
        m_editor->move(60, 60);
        m_editor->setTask(task);
        m_editor->show();
        if (!QTest::qWaitForWindowExposed(m_editor.get()))
            return nullptr;
        return m_editor.get();
    }

    // Waits for the X server to expose the popup. isVisible alone turns true as soon as show() is
    // called, before there is anything to click or grab.
    bool popupShown()
    {
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        return QTest::qWaitForWindowExposed(manager.popupWindow());
    }

    // A timed task's editor with the box list open under the start field and, beside it, the
    // start picker that choosing `box` opens; null when a window did not show.
    QVTaskEditWindowController *openTimePickerBesideBoxList(QVBoxType box)
    {
        // The task gets no start date here, so the callers can check that startAt is still null
        // afterwards.
        const TaskPtr task = existingTask();
        task->setAllday(false);
        auto *editor = open(task);
        if (!editor)
            return nullptr;
        QTest::mouseClick(editor->starttimeField(), Qt::LeftButton);
        if (!popupShown())
            return nullptr;
        // The choice is passed straight to the editor's delegate method instead of clicking a row,
        // with the box list open as the first popup. The start picker then comes up as its child.
        editor->boxPickerDidSelectBox(editor->getBoxPickerCtrl(), box);
        return QTest::qWaitForWindowExposed(QVDropWindowManager::sharedInstance().childPopWindow()) ? editor : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(storeContact(QStringLiteral("Carol"), QStringLiteral("carol@example.com"), QStringLiteral("u-carol")));
        // Comes after storeContact so that the reloaded data can include the new contact.
        QVGlobalData::sharedInstance().reloadData();
        QVTaskEditParts::install(&m_parts);
    }
    // The clock stands at 14 December 2026, 10:20, so that the pictures do not depend on the day
    // of the run. The full task's start and deadline are two and four days ahead of it.
    void init() { QVDate::setFixedNow(localDate(2026, 12, 14, 10, 20)); }
    void cleanup()
    {
        // The popup goes first, while the editor whose pickers it shows still exists. Resetting
        // the editor before that could leave the manager with a popup for a window that is gone.
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
        m_editor.reset();
        QVDate::setFixedNow(QVDate());
    }
    // The installed pointer refers to a member of this object, so it is taken back before the
    // object is destroyed.
    void cleanupTestCase() { QVTaskEditParts::install(nullptr); }

    // The row's value both selects the branch in forms() and ends the picture's file name.
    void forms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("new-short") << "new-short";
        QTest::newRow("new-full") << "new-full";
        QTest::newRow("full") << "full";
        QTest::newRow("links") << "links";
        QTest::newRow("sent") << "sent";
        QTest::newRow("received") << "received";
    }
    void forms()
    {
        QFETCH(QString, form);
        TaskPtr task;
        // new-short and new-full start from the same new task and part only later, when
        // showMoreAttribute unfolds the second.
        if (form.startsWith(QLatin1String("new")))
            task = newTask();
        else if (form == QLatin1String("full"))
            task = fullTask();
        else if (form == QLatin1String("sent"))
            task = existingTask(Form::Sent, QStringLiteral("Please bring the ladder back by Friday."));
        else if (form == QLatin1String("received"))
            task = existingTask(Form::Received, QStringLiteral("From Ann: the code is on the fridge."));
        else {
            // Only links reaches this branch. The names in brackets are repeated as the titles of
            // the attachments made below, so the two must be changed together.
            task = existingTask(Form::Ordinary, QStringLiteral("Draft in [Report.pdf], figures in [Budget.xlsx].\nCall after."));
            QList<TaskLocalAttachmentPtr> attachments;
            for (const QString &name : {QStringLiteral("Report.pdf"), QStringLiteral("Budget.xlsx")}) {
                auto attachment = std::make_shared<TaskLocalAttachment>();
                attachment->setType(TaskLocalAttachment::File);
                attachment->setTitle(name);
                attachment->setLinkURL(QStringLiteral("file:///home/a/") + name);
                attachments << attachment;
            }
            task->setLocalAttachments(attachments);
        }
        auto *editor = open(task);
        QVERIFY(editor);
        if (form == QLatin1String("new-full"))
            editor->showMoreAttribute();
        QVERIFY(ShellTest::grabToPng(editor, QStringLiteral("task-edit-") + form));
        // Both attachments must still be found through the notes once the editor has loaded them.
        // An empty optional counts as 0 and fails as well.
        if (form == QLatin1String("links"))
            QCOMPARE(int(editor->getLocalAttachmentsFromNotes().value_or(QList<TaskLocalAttachmentPtr>()).size()), 2);
    }

    // The values are object names, which findChild uses to look up the field; renaming a field in
    // the editor breaks its row here.
    void pickers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("box") << "starttimeField";
        QTest::newRow("deadline") << "deadlineField";
        QTest::newRow("reminders") << "remindersField";
        QTest::newRow("priority") << "priorityField";
        QTest::newRow("repeat") << "repeatField";
    }
    void pickers()
    {
        QFETCH(QString, field);
        auto *editor = open(fullTask());
        QVERIFY(editor);
        auto *target = editor->findChild<KXTextFieldRefuseFirstResponder *>(field);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QVERIFY(popupShown());
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        // The popup hangs under its field, left edges level, or above it where under it would
        // cover Cancel and Save; it covers neither.
        QCOMPARE(manager.popupWindow()->x(), target->mapToGlobal(QPoint(0, 0)).x());
        const QRect popup = manager.popupWindow()->frameGeometry();
        // Two ways pass. With a field from y 300 and 20 high, the popup may start at 320 or lower,
        // or its last pixel row may be at most 299. Anything between would cover part of the
        // field.
        QVERIFY(popup.top() >= target->mapToGlobal(QPoint(0, target->height())).y()
                || popup.bottom() < target->mapToGlobal(QPoint(0, 0)).y());
        // The buttons are mapped to screen coordinates because frameGeometry of a top-level window
        // is given in those.
        for (const QPushButton *button : {editor->cancelBtn(), editor->saveBtn()})
            QVERIFY2(!popup.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())), qPrintable(field));
        QVERIFY(ShellTest::grabToPng(editor, QStringLiteral("task-edit-picker-") + field));
        // The popup is a window of its own, so it gets its own picture beside the editor's.
        QVERIFY(ShellTest::grabToPng(manager.popupWindow(), QStringLiteral("task-edit-popup-") + field));
    }

    void pressInTimePickerKeepsBoxList()
    {
        auto *editor = openTimePickerBesideBoxList(QVBoxTypeToday);
        QVERIFY(editor);
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QVERIFY(ShellTest::grabToPng(manager.childPopWindow(), QStringLiteral("task-edit-box-time")));
        // These presses fall outside the box list but inside its child popup, so they must not
        // count as a press outside.
        QTest::mouseClick(editor->starttimePickerCtrl()->timeStepper(), Qt::LeftButton);
        QTest::mouseClick(editor->starttimePickerCtrl()->datePicker(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(visible(manager.popupWindow()));
        QVERIFY(visible(manager.childPopWindow()));
        QVERIFY(editor->button(QStringLiteral("startAtButton"))->isChecked());
        // Changing the picker is not enough to set the start: its OK was not pressed, so the task
        // copy still has none.
        QVERIFY(editor->replicaTask()->startAt().isNull());
    }

    void pressOutsideClosesBothAndLowersTheIcon()
    {
        auto *editor = openTimePickerBesideBoxList(QVBoxTypeScheduled);
        QVERIFY(editor);
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        // The title field belongs to the editor and lies in neither popup, so this is a press
        // outside both.
        QTest::mouseClick(editor->titleField(), Qt::LeftButton);
        QTRY_VERIFY(!visible(manager.popupWindow()));
        // Checked at once, without waiting: when the box list is gone, its child must be gone too.
        QVERIFY(!visible(manager.childPopWindow()));
        QVERIFY(!editor->button(QStringLiteral("startAtButton"))->isChecked());
        // Closing this way drops the picker's date instead of saving it, unlike the reminder list
        // in the next test.
        QVERIFY(editor->replicaTask()->startAt().isNull());
    }

    // A reminder chosen in the list is kept when a press outside closes it.
    void reminderListClosedOutsideSaves()
    {
        auto *editor = open(fullTask());
        QVERIFY(editor);
        QTest::mouseClick(editor->remindersField(), Qt::LeftButton);
        QVERIFY(popupShown());
        ReminderPickerViewController *picker = editor->reminderPicker();
        picker->selectRow(1);
        // Switches on the selected row, which adds a second reminder to the one from fullTask.
        picker->toggleState(true);
        QTest::mouseClick(editor->titleField(), Qt::LeftButton);
        QTRY_VERIFY(!visible(QVDropWindowManager::sharedInstance().popupWindow()));
        // The closing press has to hand the list over to the task copy: one reminder before, two
        // now.
        QCOMPARE(int(editor->replicaTask()->reminders().size()), 2);
        QVERIFY(!editor->button(QStringLiteral("reminderButton"))->isChecked());
        // The field is refreshed too, with a comma between the two reminders.
        QVERIFY(editor->remindersField()->text().contains(QLatin1Char(',')));
    }
};

QUORVA_TEST_MAIN(tst_QVTaskEditPictures)
#include "tst_QVTaskEditPictures_x11.moc"
