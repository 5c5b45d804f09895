// The task editor's token fields (completion lists and changes), the row icons that follow the
// focus, Tab and Shift-Tab through the form, the letter shortcuts, and the growing of the window
// with the notes and with extra rows of tokens.

#include "QVTaskEditWindowController.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Contact.h"
#include "KWView.h"
#include "QVBizTask.h"
#include "QVGlobalData.h"
#include "QVLocalizedString.h"
#include "QVNameCompletion.h"
#include "QVNotesTextView.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

// ---- Completion ----

QList<ContactPtr> QVTaskEditWindowController::contactsExcludeSentOfTask(const Task &task) const
{
    // Resolves the people the task has already gone to into contacts. An item whose user matches
    // no contact adds nothing, so it leaves nobody out of the offer below.
    QList<ContactPtr> sent;
    if (const AssignmentPtr assignment = task.assignment()) {
        for (const AssignmentItemPtr &item : assignment->items()) {
            if (item) {
                if (ContactPtr contact = QVBizTask::contactOfUserUUID(item->userId(), item->email()))
                    sent << contact;
            }
        }
    }
    // Keeps the order of the global contact list. The test compares the ContactPtr values
    // themselves, not names or e-mails, so it relies on contactOfUserUUID handing back the same
    // contact objects the global list holds.
    QList<ContactPtr> result;
    for (const ContactPtr &contact : QVGlobalData::sharedInstance().contacts()) {
        if (contact && contact->isApproved() && !sent.contains(contact))
            result << contact;
    }
    return result;
}

// Picks the candidate names by the field that asks; an unknown field gets an empty list. Although
// const, the assignee branch also records each offered name's e-mail in m_assigneeEmails, and
// gatherFields later looks the chosen token up there. So the names offered here and the token text
// must stay identical.
QStringList QVTaskEditWindowController::completionsForFields(KXTokenField *field) const
{
    const QVGlobalData &data = QVGlobalData::sharedInstance();
    if (field == m_projectField)
        return data.projectsName();
    if (field == m_contextField)
        return data.contextsName();
    if (field == m_tagsField)
        return data.tagsName();
    // Without a working copy there is no assignment to leave people out by, so the field then
    // offers nothing.
    if (field == m_assignField && m_replicaTask) {
        QStringList names;
        for (const ContactPtr &contact : contactsExcludeSentOfTask(*m_replicaTask)) {
            const QString name = contact->representedName();
            // A contact without a name has no text to show in the list and no key for the e-mail
            // map.
            if (name.isEmpty())
                continue;
            // The e-mail goes with the name the list offers, never read back from it.
            m_assigneeEmails.insert(name, contact->email());
            names << name;
        }
        return names;
    }
    return {};
}

QStringList QVTaskEditWindowController::KXTokenFieldCompletionsOnClick(KXTokenField *field)
{
    // A click highlights the row as the focus does.
    tokenFieldDidBecomeFirstResponder(field);
    // Nothing is typed on a click, so there is no substring to match: the whole candidate list
    // goes in, with the committed tokens to hold it against.
    return QVNameCompletion::unchosen(completionsForFields(field), field->committedTokens());
}

QStringList QVTaskEditWindowController::KXTokenFieldCompletionsForSubstring(KXTokenField *field, const QString &substring,
                                                                            qint64, qint64 *selectedIndex)
{
    return QVNameCompletion::matches(completionsForFields(field), substring, selectedIndex, field->committedTokens());
}

// Carries a changed token field over to the rows that depend on it. An assignee changes the
// context, the start row, the auto-complete box and the Save title; a project changes the box
// picker. Tags and context only need their placeholders refreshed. clearAssignment also calls this
// by hand after emptying its field.
void QVTaskEditWindowController::KXTokenFieldDidChange(KXTokenField *field)
{
    // The branches below read the working copy, which exists only after setTask.
    if (!m_replicaTask)
        return;
    updateTokenPlaceholders();
    if (field == m_assignField) {
        const bool holdsToken = !m_assignField->committedTokens().isEmpty();
        // A sent task counts as assigned even while the field is empty. With no new token the
        // check box is then shown, yet the button further down still reads "save" and not "send".
        const bool assigned = isSentTask() || holdsToken;
        m_autoCompleteCheckbox->setVisible(assigned);
        m_autoCompleteCheckbox->update();
        if (assigned) {
            // An assigned task takes no context. Only the field is emptied here; the working copy
            // keeps its context title, so the other branch can put it back when the assignee is
            // removed again.
            m_contextField->setTokens({});
            m_contextField->setEnabled(false);
            button(QStringLiteral("clearContextButton"))->hide();
            // With an assignee token startBoxType answers Waiting, so the start row is rewritten
            // with that box name, and the start time beside it is hidden.
            updateTimeFields();
            m_startTimePicker->hide();
        } else {
            // The assignee is gone, so the context comes back from the working copy. With a title
            // the field is filled and locked behind its clear button, the same state
            // initializeContextField sets up; without one it opens for typing.
            if (m_replicaTask->contextTitle().isEmpty()) {
                m_contextField->setEnabled(true);
            } else {
                m_contextField->setTokens({m_replicaTask->contextTitle()});
                m_contextField->setEnabled(false);
                button(QStringLiteral("clearContextButton"))->show();
            }
            m_startTimePicker->setVisible(m_replicaTask->startAt().isValid());
            updateTimeFields();
        }
        setBtnTitle(saveBtn(), QVLocalizedString(holdsToken ? "send" : "save"));
    } else if (field == m_projectField) {
        // The flag is set before getBoxPickerCtrl is called, because a picker created by that call
        // takes its value from m_hasProject. A picker that already exists gets it through
        // setHasProject, and reloadData then refreshes its list.
        m_hasProject = !m_projectField->tokens().isEmpty();
        getBoxPickerCtrl()->setHasProject(m_hasProject);
        m_boxPicker->reloadData();
    }
}

// Closes the editing of one token field: its row icon goes down, and a field that holds a token
// gets its clear button. moveFocus calls this directly as well, so running it twice in a row must
// leave the same state.
void QVTaskEditWindowController::KXTokenFieldDidEndEditing(KXTokenField *field)
{
    updateTokenPlaceholders();
    const bool holdsToken = !field->committedTokens().isEmpty();
    // Tags return early because the field takes several tokens and has to stay enabled for more,
    // while the other three hold one token and are locked below.
    if (field == m_tagsField) {
        setHighlighted(button(QStringLiteral("tagButton")), false);
        if (holdsToken)
            button(QStringLiteral("clearTagsButton"))->show();
        return;
    }
    QString icon;
    QString clear;
    if (field == m_projectField) {
        icon = QStringLiteral("projectButton");
        clear = QStringLiteral("clearProjectButton");
    } else if (field == m_contextField) {
        icon = QStringLiteral("contextButton");
        clear = QStringLiteral("clearContextButton");
    } else if (field == m_assignField) {
        icon = QStringLiteral("asignButton");
        clear = QStringLiteral("clearAssignmentButton");
    } else {
        return;
    }
    setHighlighted(button(icon), false);
    if (holdsToken) {
        // A chosen value changes only through the clear button.
        field->setEnabled(false);
        button(clear)->show();
    }
}

// Makes room when the tokens of the tags or assignee field wrap onto another row or fall back to
// fewer. The panel with the field and the background change height, the panels below shift, and
// the window changes by the same amount.
void QVTaskEditWindowController::tokenFieldDidChangeHeight(KXTokenField *field, float delta)
{
    // The project and context fields hold a single token, so the layout does not follow their
    // height.
    if (field != m_tagsField && field != m_assignField)
        return;
    // Two extra pixels go in the direction of the change: a delta of 20 gives 22, one of -20 gives
    // -22, so growing and shrinking by the same row cancel out. A delta of 0 would still give -2,
    // so only real changes may be reported.
    const int diff = qRound(delta) + (delta > 0 ? 2 : -2);
    moveWindow(this, diff);
    moveView(bgView(), diff, true);
    if (field == m_tagsField) {
        moveView(m_attributePanel, diff, true);
        moveView(m_repeatAndReminderPanel, diff, false);
        moveView(m_sendToPanel, diff, false);
    } else {
        // The send-to panel is the last one above the buttons, so only the button panel has to
        // shift after it.
        moveView(m_sendToPanel, diff, true);
    }
    moveView(m_btnPanel, diff, false);
}

// Raises the icon of the row being edited. The context icon stays down while its field is locked
// by a chosen context or by an assignee.
void QVTaskEditWindowController::tokenFieldDidBecomeFirstResponder(KXTokenField *field)
{
    if (field == m_projectField)
        setHighlighted(button(QStringLiteral("projectButton")), true);
    else if (field == m_contextField && m_contextField->isEnabled())
        setHighlighted(button(QStringLiteral("contextButton")), true);
    else if (field == m_tagsField)
        setHighlighted(button(QStringLiteral("tagButton")), true);
    else if (field == m_assignField)
        setHighlighted(button(QStringLiteral("asignButton")), true);
}

bool QVTaskEditWindowController::tokenFieldDidResignFirstResponder(KXTokenField *field)
{
    // The result is true even when nextFocus names no target and the focus stays where it was.
    moveFocus(field, true);
    return true;
}

bool QVTaskEditWindowController::tokenFieldDidPassToLastResponder(KXTokenField *field)
{
    moveFocus(field, false);
    return true;
}

// ---- Picker fields' focus ----

namespace {
// Links a picker field to its row icon through the object names given in buildForm, so a renamed
// field or button has to be changed here too. The deadline field has no row icon and yields null,
// which callers must check.
const char *iconOfPickerField(const QString &name)
{
    if (name == QLatin1String("starttimeField"))
        return "startAtButton";
    if (name == QLatin1String("repeatField"))
        return "repeatBtn";
    if (name == QLatin1String("remindersField"))
        return "reminderButton";
    if (name == QLatin1String("priorityField"))
        return "priorityButton";
    return nullptr;
}
} // namespace

void QVTaskEditWindowController::textFieldDidBecomeFirstResponder(KXTextFieldRefuseFirstResponder *field)
{
    if (const char *icon = iconOfPickerField(field->objectName()))
        setHighlighted(button(QString::fromLatin1(icon)), true);
}

void QVTaskEditWindowController::textFieldDidResignFirstResponder(KXTextFieldRefuseFirstResponder *field)
{
    if (const char *icon = iconOfPickerField(field->objectName()))
        setHighlighted(button(QString::fromLatin1(icon)), false);
}

void QVTaskEditWindowController::textFieldWillResignFirstResponder(KXTextFieldRefuseFirstResponder *field)
{
    moveFocus(field, true);
}

void QVTaskEditWindowController::textFieldDidPassToLastResponder(KXTextFieldRefuseFirstResponder *field)
{
    moveFocus(field, false);
}

// ---- Focus order ----

bool QVTaskEditWindowController::isEnabledField(QWidget *field) const
{
    return field && field->isEnabled() && !field->isHidden();
}

// Lets Tab skip a date control that is hidden. With no start time, for example, Tab from the start
// field goes straight to the deadline field instead of the start picker.
QWidget *QVTaskEditWindowController::visibleOr(QWidget *preferred, QWidget *fallback) const
{
    return preferred && !preferred->isHidden() ? preferred : fallback;
}

// Answers where Tab leads without changing anything; moveFocus does the moving. The backward half
// is written out on its own and has to be kept in step with the forward half by hand. Null means
// there is no next stop and the focus stays.
QWidget *QVTaskEditWindowController::nextFocus(QWidget *from, bool forward) const
{
    QWidget *title = titleField();
    QWidget *notes = descView();
    const bool sent = isSentTask();
    if (forward) {
        if (from == title)
            return notes;
        if (from == notes)
            return m_starttimeField;
        if (from == m_starttimeField)
            return visibleOr(m_startTimePicker, m_deadlineField);
        if (from == m_startTimePicker)
            return m_deadlineField;
        // A project or context locked by a chosen value is skipped; priority is the last resort.
        if (from == m_deadlineField || from == m_deadLinePicker) {
            if (isEnabledField(m_projectField))
                return m_projectField;
            if (isEnabledField(m_contextField))
                return m_contextField;
            return m_priorityField;
        }
        // A sent task hides its context and priority rows, so its order goes from the project
        // straight to the tags.
        if (from == m_projectField) {
            if (sent)
                return m_tagsField;
            if (isEnabledField(m_contextField))
                return m_contextField;
            if (isEnabledField(m_tagsField))
                return m_tagsField;
            return nullptr;
        }
        if (from == m_contextField)
            return m_priorityField;
        if (from == m_priorityField)
            return m_tagsField;
        if (from == m_tagsField) {
            // The repeat row of a sent task is hidden by applyReadOnlyForm, so the reminders
            // follow the tags.
            if (sent)
                return m_remindersField;
            // While the Show More button exists, the repeat, reminder and send-to rows are hidden,
            // so the round ends at the tags and starts again at the title.
            return m_showMoreBtn ? title : static_cast<QWidget *>(m_repeatField);
        }
        if (from == m_repeatField)
            return m_remindersField;
        if (from == m_remindersField)
            return m_assignField;
        // The title and notes of a received task are read-only, so its round starts again at the
        // start time.
        if (from == m_assignField)
            return isReceivedTask() ? static_cast<QWidget *>(m_starttimeField) : title;
        return nullptr;
    }
    if (from == title)
        return m_showMoreBtn ? static_cast<QWidget *>(m_tagsField) : m_assignField;
    if (from == notes)
        return title;
    if (from == m_starttimeField)
        return isReceivedTask() ? static_cast<QWidget *>(m_assignField) : notes;
    if (from == m_startTimePicker)
        return m_starttimeField;
    if (from == m_deadlineField || from == m_deadLinePicker)
        return visibleOr(m_startTimePicker, m_starttimeField);
    if (from == m_projectField) {
        // The time panel of a sent task is hidden, so going back from the project wraps round to
        // the assignee.
        if (sent)
            return m_assignField;
        return visibleOr(m_deadLinePicker, m_deadlineField);
    }
    if (from == m_contextField)
        return isEnabledField(m_projectField) ? static_cast<QWidget *>(m_projectField) : m_deadlineField;
    if (from == m_priorityField)
        return m_contextField;
    if (from == m_tagsField)
        return sent ? static_cast<QWidget *>(m_projectField) : m_priorityField;
    if (from == m_repeatField)
        return m_tagsField;
    if (from == m_remindersField)
        return sent ? static_cast<QWidget *>(m_tagsField) : m_repeatField;
    if (from == m_assignField)
        return m_remindersField;
    return nullptr;
}

// The common end of the focus moves. The field being left is wound up first, icon lowered and
// token editing closed, and that happens even when no next field is found.
void QVTaskEditWindowController::moveFocus(QWidget *from, bool forward)
{
    // Leaving a picker field lowers its row icon.
    if (auto *field = qobject_cast<KXTextFieldRefuseFirstResponder *>(from)) {
        if (const char *icon = iconOfPickerField(field->objectName()))
            setHighlighted(button(QString::fromLatin1(icon)), false);
    }
    if (auto *field = qobject_cast<KXTokenField *>(from))
        KXTokenFieldDidEndEditing(field);
    QWidget *target = nextFocus(from, forward);
    if (!target)
        return;
    // The inner line edit takes the keyboard, not the token field around it, and the row icon is
    // raised by hand along with it.
    if (auto *field = qobject_cast<KXTokenField *>(target)) {
        field->editor()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        tokenFieldDidBecomeFirstResponder(field);
        return;
    }
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// ---- Window shortcuts ----

QWidget *QVTaskEditWindowController::shortcutTarget(int key, Qt::KeyboardModifiers modifiers) const
{
    // When both Control and Alt are held, P and S follow Alt while D and T follow Control.
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Shift is left out on purpose, so a capital C still reaches the context; Control, Alt or Meta
    // rule the plain shortcut out.
    const bool none = !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    switch (key) {
    case Qt::Key_C:
        return none ? m_contextField->editor() : nullptr;
    case Qt::Key_P:
        if (alt)
            return m_priorityField;
        return control ? m_projectField->editor() : nullptr;
    case Qt::Key_T:
        // Without Control, T goes to the tags whatever other modifier is held.
        return control ? static_cast<QWidget *>(titleField()) : m_tagsField->editor();
    case Qt::Key_D:
        if (control)
            return descView();
        return alt ? m_deadlineField : nullptr;
    case Qt::Key_S:
        if (alt)
            return m_starttimeField;
        // Focuses the row icon of the assignee, not its field, so the completion list does not
        // open by itself.
        return control ? button(QStringLiteral("asignButton")) : nullptr;
    default:
        return nullptr;
    }
}

void QVTaskEditWindowController::KXWindowPostKeyDownEvent(KXMoveableWindow *, QKeyEvent *event)
{
    // Only keys no control took reach the window; a field being edited keeps its letters.
    QWidget *focused = focusWidget();
    if (focused && focused != this && (qobject_cast<QLineEdit *>(focused) || focused == descView())
        && !qobject_cast<KXTextFieldRefuseFirstResponder *>(focused)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    QWidget *target = shortcutTarget(event->key(), event->modifiers());
    // isVisibleTo also takes the hidden panels in between into account, so a row waiting behind
    // Show More, or the start time of a sent task, cannot take the focus. A locked context or
    // project field is turned away by the enabled test.
    if (!target || !target->isEnabled() || !target->isVisibleTo(this))
        return;
    target->setFocus(Qt::ShortcutFocusReason);
    // Accepted only once the focus has moved; the early returns leave the event as it came.
    event->accept();
}

// ---- Growing with the notes ----

void QVTaskEditWindowController::textDidChange()
{
    if (!m_notePanel)
        return;
    // A height change of 0 leaves the layout alone, so ordinary typing within a line moves
    // nothing.
    if (const int diff = takeNotesHeightChange())
        moveSubViewsWithDiff(diff);
}

// Grows or shrinks the form around the notes: window, background, notes panel and notes view
// change height by the same amount, and what lies below shifts with them.
void QVTaskEditWindowController::moveSubViewsWithDiff(int diff)
{
    moveWindow(this, diff);
    moveView(bgView(), diff, true);
    moveView(m_notePanel, diff, true);
    moveView(descView(), diff, true);
    if (auto *line = m_notePanel->findChild<QWidget *>(QStringLiteral("dashLine")))
        moveView(line, diff, false);
    // Must name each panel below the notes. One left out would stay in place and be overlapped
    // when the notes grow.
    for (QWidget *panel : {m_timePanel, m_attributePanel, m_repeatAndReminderPanel, m_sendToPanel, m_btnPanel})
        moveView(panel, diff, false);
}
