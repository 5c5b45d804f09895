/*
 * Lets a test play everything around the edit window. FakeParts makes the pickers and gives them
 * away, but remembers where they are, so a test can see what was passed to them and report back
 * through the stored delegate. RecordingDelegate collects what the window tells its opener. The
 * task builders work in memory alone, while storeContact saves to the current database, which must
 * be open before it is called.
 */
#pragma once

// What the task edit window's tests share: a priority and a repeat picker standing in for the
// real ones, a recording window delegate, and tasks in each of the window's forms.

#include "ShellTestFixture.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Contact.h"
#include "QVDBContact.h"
#include "QVTaskEditParts.h"
#include "QVTaskEditWindowController.h"

namespace TaskEditTest {

using namespace ShellTest;

// Keeps the last task and delegate it was given and draws nothing. The fixed size gives the view
// an extent although it has no content.
class FakePriorityPicker final : public QVPriorityPicker
{
public:
    KWViewController controller{new QWidget};
    QVPriorityPickerDelegate *delegate = nullptr;
    TaskPtr task;
    FakePriorityPicker() { controller.view()->resize(120, 88); }
    KWViewController *viewController() override { return &controller; }
    void setDelegate(QVPriorityPickerDelegate *d) override { delegate = d; }
    void setData(const TaskPtr &t) override { task = t; }
    void reloadData() override {}
};

class FakeRepeatPicker final : public QVRepeatPicker
{
public:
    KWViewController controller{new QWidget};
    QVRepeatPickerDelegate *delegate = nullptr;
    // Becomes null by itself when the owner is destroyed, so a test can't be left with a dangling
    // pointer.
    QPointer<QObject> owner;
    TaskPtr task;
    LegacyRepeaterPtr rule;
    FakeRepeatPicker() { controller.view()->resize(200, 120); }
    KWViewController *viewController() override { return &controller; }
    void setDelegate(QVRepeatPickerDelegate *d) override { delegate = d; }
    void setOwnerWindowCtrl(QObject *o) override { owner = o; }
    void setTask(const TaskPtr &t) override { task = t; }
    void setRepeater(const LegacyRepeaterPtr &r) override { rule = r; }
    void initRepeatUI() override {}
    void updateRepeaterSettingsView() override {}
    // What the detail editor does on OK: writes the rule and reports.
    void answer()
    {
        // A task and a delegate must have been set before. The rule goes into the task first, so a
        // delegate that reads the task during the report finds the new rule there.
        task->setLegacyRepeater(rule);
        delegate->repeatPickerDidEditRepeater(this);
    }
};

// Hands out the fakes and remembers the last ones made.
class FakeParts final : public QVTaskEditParts
{
public:
    // Not owned, and null until a picker is made. It is valid only as long as whoever received the
    // picker keeps it; making another replaces it.
    FakePriorityPicker *priority = nullptr;
    FakeRepeatPicker *repeat = nullptr;
    std::unique_ptr<QVPriorityPicker> makePriorityPicker() override
    {
        auto picker = std::make_unique<FakePriorityPicker>();
        // Taken before the return, which moves ownership to the caller.
        priority = picker.get();
        return picker;
    }
    std::unique_ptr<QVRepeatPicker> makeRepeatPicker() override
    {
        auto picker = std::make_unique<FakeRepeatPicker>();
        repeat = picker.get();
        return picker;
    }
};

struct RecordingDelegate : QVItemEditorWindowDelegate
{
    // One entry per report, in order, so repeated edits of one item stay visible.
    QList<QPair<QVObjectPtr, EditType>> edited;
    int resigned = 0;
    void editorDidEditItem(QWidget *, const QVObjectPtr &item, EditType type) override { edited.append({item, type}); }
    void editorWindowDidResign(QWidget *) override { ++resigned; }
};

// Returns null when the save fails, so callers should check the result before using it.
inline ContactPtr storeContact(const QString &name, const QString &email, const QString &userId = QString())
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(newUuid());
    contact->setName(name);
    contact->setEmail(email);
    contact->setUserId(userId);
    contact->setStatus(QVStrContactStatusPassed);
    return QVDatabase::current()->dbContact().save(contact, true) ? contact : nullptr;
}

// Has no uuid, unlike the result of existingTask.
inline TaskPtr newTask()
{
    auto task = std::make_shared<Task>();
    task->setAttribute(QVTaskAttributeInbox);
    return task;
}

// A stored-looking task (it has a uuid) of the given form.
enum class Form { Ordinary, Received, Sent };
// Nothing is saved here. Received differs from Ordinary by a sender's name and address, Sent by an
// assignment with one person in it; no form has both.
inline TaskPtr existingTask(Form form = Form::Ordinary, const QString &notes = QString())
{
    auto task = std::make_shared<Task>();
    task->setUuid(newUuid());
    task->setTitle(QStringLiteral("Call the plumber"));
    task->setNotes(notes);
    task->setAttribute(QVTaskAttributeNext);
    if (form == Form::Received) {
        task->setSender(QStringLiteral("Ann"));
        task->setSenderEmail(QStringLiteral("ann@example.com"));
    } else if (form == Form::Sent) {
        auto assignment = std::make_shared<Assignment>();
        assignment->setItems({std::make_shared<AssignmentItem>(QStringLiteral("u-bob"), QStringLiteral("bob@example.com"))});
        task->setAssignment(assignment);
    }
    return task;
}

} // namespace TaskEditTest
