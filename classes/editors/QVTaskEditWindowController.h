#pragma once

#include "Contact.h"
#include "KXTextFieldRefuseFirstResponder.h"
#include "KXTokenFieldController.h"
#include "QVBaseEditWindowController.h"
#include "QVBoxPickerViewController.h"
#include "QVDateTimePickerViewController.h"
#include "QVTaskEditParts.h"
#include "QVTaskEditSave.h"
#include "ReminderPickerViewController.h"
#include "Task.h"

#include <QHash>
#include <QPointer>

class QCheckBox;
class QPushButton;
class QTableView;

// The task editor. It works on a working copy (the task itself when new, a copy of an existing
// one) that every field writes into at once; only Save stores it. Three forms: a new task (the
// repeat, reminder and send-to rows hidden until Show More), an ordinary task, and a task
// received from or sent to another user (title and notes read-only; a sent task also loses its
// time and repeat rows).
//
// The start field names the box the task would land in; a click opens the box picker, whose
// Today (timed task) and Scheduled rows ask for a time or day in a date picker beside it. The
// deadline, reminder, repeat and priority fields each open their picker; answers write into the
// working copy. Project, context, tags and assignee are token fields sharing one completion
// controller; the assignee's e-mail travels with its token (never read back from its text).
//
// The window moves the focus itself (Tab, Shift-Tab, and letter shortcuts when no field takes
// the key), and grows downward with the notes and with extra rows of tags.
class QVTaskEditWindowController : public QVBaseEditWindowController,
                                   public KXTokenFieldControllerDelegate,
                                   public KXTextFieldRefuseFirstResponderDelegate,
                                   public KXMoveableWindowDelegate,
                                   public QVDateTimePickerViewControllerDelegate,
                                   public QVBoxPickerViewDelegate,
                                   public QVPriorityPickerDelegate,
                                   public QVRepeatPickerDelegate
{
    Q_OBJECT
public:
    // The band the new-task form hides until Show More, and the rows' geometry.
    static constexpr int HiddenBand = 113;
    static constexpr int SentFormCut = 30;
    static constexpr int WindowWidth = 600;
    static constexpr int WideRemindersWidth = 535;

    explicit QVTaskEditWindowController(QWidget *parent = nullptr);
    ~QVTaskEditWindowController() override;

    // The task handed in; builds the window's form for it. Call once, before showing.
    void setTask(const TaskPtr &task);
    TaskPtr task() const { return m_task.lock(); }
    // The working copy every field edits.
    TaskPtr replicaTask() const { return m_replicaTask; }

    bool isNewTask() const;
    // Whether the task the window opened, stored then, has been removed or deleted since (a sync).
    bool isEditedTaskGone() const;
    bool isReceivedTask() const;
    bool isSentTask() const;

    // ---- Closing ----
    void save() override;
    void cancel() override;
    // What Save hands over from the fields (the title as typed, the tokens, the assignee with its
    // e-mail, the auto-complete choice and, for editable notes, how to read them).
    QVTaskEditFields gatherFields() const;

    // ---- Actions ----
    void showMoreAttribute();
    void alldayChanged(bool allday);
    void clearDeadline();
    void clearProject();
    void clearContext();
    void clearTags();
    void clearReminders();
    void clearRepeat();
    void revertRepeat();
    void clearAssignment();
    void startTimeDatePickerDidChange();
    void deadLinePickerDidChange();
    void datePickerDidClicked(QVClickDateControl *control);

    // ---- Display ----
    void updateTimeFields();
    void updatePriorityFields();
    void updateRepeatField();
    void updateRemindersField();
    QString formatStarttime();
    QString formatDeadline();
    QString formatReminderInfos() const;
    // The box the start field names.
    qint32 startBoxType() const;

    // ---- Pickers ----
    void popUpBoxPickerWindow();
    void popUpPriorityPickerWindow();
    void popUpDeadlinePickerWindow();
    void popUpReminderPickerWindow();
    void popUpRepeaterPickerWindow();
    QVBoxPickerViewController *getBoxPickerCtrl();
    QVPriorityPicker *getPriorityPickerCtrl();

    void boxPickerDidSelectBox(QVBoxPickerViewController *picker, qint32 boxType) override;
    void datetimePickerDidPickDate(KWViewController *picker, const QVDate &date) override;
    void priorityPickerDidSelectPriority(QVPriorityPicker *picker, qint64 priority) override;
    void repeatPickerDidEditRepeater(QVRepeatPicker *picker) override;

    // ---- Picker fields ----
    void textFieldDidRefuseFirstResponder(KXTextFieldRefuseFirstResponder *field) override;
    void textFieldDidBecomeFirstResponder(KXTextFieldRefuseFirstResponder *field) override;
    void textFieldDidResignFirstResponder(KXTextFieldRefuseFirstResponder *field) override;
    void textFieldWillResignFirstResponder(KXTextFieldRefuseFirstResponder *field) override;
    void textFieldDidPassToLastResponder(KXTextFieldRefuseFirstResponder *field) override;

    // ---- Token fields ----
    QStringList KXTokenFieldCompletionsOnClick(KXTokenField *field) override;
    QStringList KXTokenFieldCompletionsForSubstring(KXTokenField *field, const QString &substring, qint64 tokenIndex,
                                                    qint64 *selectedIndex) override;
    void KXTokenFieldDidChange(KXTokenField *field) override;
    void KXTokenFieldDidEndEditing(KXTokenField *field) override;
    void tokenFieldDidChangeHeight(KXTokenField *field, float delta) override;
    void tokenFieldDidBecomeFirstResponder(KXTokenField *field) override;
    bool tokenFieldDidResignFirstResponder(KXTokenField *field) override;
    bool tokenFieldDidPassToLastResponder(KXTokenField *field) override;
    // The field's candidates: project, context and tag names, or the contacts not yet sent the
    // task ("name (e-mail)"); empty for any other field.
    QStringList completionsForFields(KXTokenField *field) const;
    QList<ContactPtr> contactsExcludeSentOfTask(const Task &task) const;

    // ---- Focus and keys ----
    // The widget Tab (forward) or Shift-Tab moves the focus to from `from`; null: stays.
    QWidget *nextFocus(QWidget *from, bool forward) const;
    void moveFocus(QWidget *from, bool forward);
    void KXWindowPostKeyDownEvent(KXMoveableWindow *window, QKeyEvent *event) override;
    // The widget a window shortcut moves the focus to; null when no shortcut matches.
    QWidget *shortcutTarget(int key, Qt::KeyboardModifiers modifiers) const;

    // ---- Growing ----
    void textDidChange();
    void moveSubViewsWithDiff(int diff);
    // The notes height for the text (48 to 120).

    // ---- Controls ----
    KXTextFieldRefuseFirstResponder *starttimeField() const { return m_starttimeField; }
    KXTextFieldRefuseFirstResponder *deadlineField() const { return m_deadlineField; }
    KXTextFieldRefuseFirstResponder *priorityField() const { return m_priorityField; }
    KXTextFieldRefuseFirstResponder *repeatField() const { return m_repeatField; }
    KXTextFieldRefuseFirstResponder *remindersField() const { return m_remindersField; }
    KXTokenField *projectField() const { return m_projectField; }
    KXTokenField *contextField() const { return m_contextField; }
    KXTokenField *tagsField() const { return m_tagsField; }
    KXTokenField *assignField() const { return m_assignField; }
    QCheckBox *alldayCheckbox() const { return m_alldayCheckbox; }
    QCheckBox *autoCompleteCheckbox() const { return m_autoCompleteCheckbox; }
    QPushButton *showMoreBtn() const { return m_showMoreBtn; }
    QVClickDateControl *startTimePicker() const { return m_startTimePicker; }
    QVClickDateControl *deadLinePicker() const { return m_deadLinePicker; }
    QWidget *notePanel() const { return m_notePanel; }
    QWidget *timePanel() const { return m_timePanel; }
    QWidget *repeatPanel() const { return m_repeatPanel; }
    QWidget *btnPanel() const { return m_btnPanel; }
    QPushButton *button(const QString &name) const;
    QVDateTimePickerViewController *starttimePickerCtrl() const { return m_starttimePickerCtrl; }
    QVDateTimePickerViewController *deadlinePickerCtrl() const { return m_deadlinePickerCtrl; }
    ReminderPickerViewController *reminderPicker() const { return m_reminderPicker; }
    QVRepeatPicker *repeatPicker() const { return m_repeatModePicker.get(); }
    KXTokenFieldController *tokenFieldCtrl() const { return m_tokenFieldCtrl.get(); }
    bool hasProject() const { return m_hasProject; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void initializeTitleAndNotes();
    void applyReadOnlyForm();
    void initializeTimeField();
    void initializeProjectField();
    void initializeContextField();
    void initializedPriorityField();
    void initializeTagsField();
    void initializeRepeatField();
    void initializedRemindersField();
    void initializeAssignmentField();
    void removePanel(QWidget *panel, const QList<QWidget *> &below);
    void setHighlighted(QPushButton *button, bool on);
    void watchPopups();
    void popupDidClose(KWViewController *content);
    void focusTokenField(KXTokenField *field);
    void updateTokenPlaceholders();
    void setDateControlsShowTime(bool showsTime);
    QWidget *visibleOr(QWidget *preferred, QWidget *fallback) const;
    bool isEnabledField(QWidget *field) const;
    void releasePickers();

    std::weak_ptr<Task> m_task;
    // The stored task as the window took it (null for a new one): Save writes what changed since.
    std::shared_ptr<const Task> m_openedTask;
    bool m_openedStored = false;   // the task opened was stored then
    TaskPtr m_replicaTask;
    LegacyRepeaterPtr m_repeaterForRevert;
    bool m_hasProject = false;
    bool m_isClickSelectionTable = false;
    bool m_observing = false;
    // The e-mail of each contact the assignee list offered, by its token text.
    mutable QHash<QString, QString> m_assigneeEmails;

    std::shared_ptr<KXTokenFieldController> m_tokenFieldCtrl;
    QWidget *m_completionWindow = nullptr;
    QPointer<ReminderPickerViewController> m_reminderPicker;
    std::unique_ptr<QVRepeatPicker> m_repeatModePicker;
    QPointer<QVBoxPickerViewController> m_boxPicker;
    std::unique_ptr<QVPriorityPicker> m_priorityPicker;
    QPointer<QVDateTimePickerViewController> m_starttimePickerCtrl;
    QPointer<QVDateTimePickerViewController> m_deadlinePickerCtrl;
    QPointer<QWidget> m_watchedPopup;
    QPointer<QWidget> m_watchedChildPopup;

    QWidget *m_titlePanel = nullptr;
    QWidget *m_notePanel = nullptr;
    QWidget *m_timePanel = nullptr;
    QWidget *m_attributePanel = nullptr;
    QWidget *m_repeatAndReminderPanel = nullptr;
    QWidget *m_repeatPanel = nullptr;
    QWidget *m_sendToPanel = nullptr;
    QWidget *m_btnPanel = nullptr;

    KXTextFieldRefuseFirstResponder *m_starttimeField = nullptr;
    KXTextFieldRefuseFirstResponder *m_deadlineField = nullptr;
    KXTextFieldRefuseFirstResponder *m_priorityField = nullptr;
    KXTextFieldRefuseFirstResponder *m_repeatField = nullptr;
    KXTextFieldRefuseFirstResponder *m_remindersField = nullptr;
    KXTokenField *m_projectField = nullptr;
    KXTokenField *m_contextField = nullptr;
    KXTokenField *m_tagsField = nullptr;
    KXTokenField *m_assignField = nullptr;
    QCheckBox *m_alldayCheckbox = nullptr;
    QCheckBox *m_autoCompleteCheckbox = nullptr;
    QPushButton *m_showMoreBtn = nullptr;
    QVClickDateControl *m_startTimePicker = nullptr;
    QVClickDateControl *m_deadLinePicker = nullptr;
    QHash<QString, QPushButton *> m_buttons;
};
