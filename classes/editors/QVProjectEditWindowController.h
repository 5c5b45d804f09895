#pragma once

#include "KXTextFieldRefuseFirstResponder.h"
#include "KXTokenFieldController.h"
#include "Project.h"
#include "QVBaseEditWindowController.h"
#include "QVBizProject.h"
#include "QVBoxPickerViewController.h"
#include "QVDateTimePickerViewController.h"

#include <QDateEdit>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>

class QTableView;

// An inline date control of the edit windows (year, month and day): edited in place by keys, and
// after a press's own handling it calls its click handler (the editor opens its date picker).
class QVInlineDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit QVInlineDateEdit(QWidget *parent = nullptr);
    void setClickHandler(std::function<void(QVInlineDateEdit *)> handler) { m_clickHandler = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void(QVInlineDateEdit *)> m_clickHandler;
};

// The window in which a project is created or edited: title, notes with their links, start
// (chosen by box, a day for Scheduled in a date menu beside the box list), deadline and context
// (one token, completed from the context names). A stored project is edited on a fresh copy
// read from the database; a new one directly. Save checks everything it can first (lengths, the
// namesake, a project deleted meanwhile) and only then makes a missing context and stores the
// project through the project rules, telling the window delegate of both; Cancel stores nothing.
//
// The pickers are made once and shown through QVDropWindowManager; the box list and the date
// menu over it close together on a click outside or Escape. The pickers and their popups belong
// to the window: they are held by QPointer and put away before the window goes.
//
// Keys: Tab and Shift-Tab follow the window's own order (title, notes, start, its inline date,
// deadline, context, title); Return or a click in the start and deadline fields opens their
// pickers, Return in the context field takes its name; Return in the title or in an inline date
// saves, as Ctrl+Return does anywhere (the base window's). The window adds no other shortcut with
// a modifier, so the menus' Ctrl shortcuts stay theirs.
class QVProjectEditWindowController : public QVBaseEditWindowController,
                                      public KXTokenFieldControllerDelegate,
                                      public KXTextFieldRefuseFirstResponderDelegate,
                                      public QVDateTimePickerViewControllerDelegate,
                                      public QVBoxPickerViewDelegate
{
    Q_OBJECT
public:
    static constexpr int WindowWidth = 400;
    static constexpr qsizetype MaxTitleLength = 255;
    static constexpr qsizetype MaxContextLength = 30;
    static constexpr int DeadlinePickerHeight = 153;
    static constexpr int StartTextGap = 15;

    explicit QVProjectEditWindowController(QWidget *parent = nullptr);
    ~QVProjectEditWindowController() override;

    // The project to edit (a new one, without uuid, is edited directly). Set once, before showing.
    void setProject(const ProjectPtr &project);
    ProjectPtr project() const { return m_project.lock(); }
    // The project the window edits (the fresh copy of a stored one).
    ProjectPtr replicaProject() const { return m_replicaProject; }

    // ---- Saving and cancelling ----
    void save() override;
    void cancel() override;

    // ---- Fields ----
    void updateTimeFields();
    void cleadDeadline();
    void clearContext();
    void startTimeDatePickerDidChange();
    void deadLinePickerDidChange();
    void datePickerDidClicked(QVInlineDateEdit *control);

    // ---- Pickers ----
    void boxPickerDidSelectBox(QVBoxPickerViewController *picker, qint32 boxType) override;
    void datetimePickerDidPickDate(KWViewController *picker, const QVDate &date) override;
    // The start of Scheduled proposed for the project: the first day of Scheduled, or the
    // project's start when that lies later.
    static QVDate proposedScheduledStart(const Project &project, bool tomorrowHidden);
    void popUpBoxPicker();
    void popUpDeadlinePicker();

    // ---- Context completions ----
    QStringList KXTokenFieldCompletionsOnClick(KXTokenField *field) override;
    QStringList KXTokenFieldCompletionsForSubstring(KXTokenField *field, const QString &substring, qint64 tokenIndex,
                                                    qint64 *selectedIndex) override;
    void KXTokenFieldDidChange(KXTokenField *field) override;
    void KXTokenFieldDidEndEditing(KXTokenField *field) override;
    void tokenFieldDidBecomeFirstResponder(KXTokenField *field) override;
    bool tokenFieldDidResignFirstResponder(KXTokenField *field) override;
    bool tokenFieldDidPassToLastResponder(KXTokenField *field) override;

    // ---- The picker fields ----
    void textFieldDidBecomeFirstResponder(KXTextFieldRefuseFirstResponder *field) override;
    void textFieldDidRefuseFirstResponder(KXTextFieldRefuseFirstResponder *field) override;
    void textFieldWillResignFirstResponder(KXTextFieldRefuseFirstResponder *field) override;
    void textFieldDidPassToLastResponder(KXTextFieldRefuseFirstResponder *field) override;
    void textFieldDidResignFirstResponder(KXTextFieldRefuseFirstResponder *field) override;

    // ---- Notes area ----
    // Lays the notes area out for the height its text needs (48 to 120), growing or shrinking
    // the window downward.
    void textDidChange();

    // ---- Parts (tests look at them) ----
    KXTextFieldRefuseFirstResponder *starttimeField() const { return m_starttimeField; }
    KXTextFieldRefuseFirstResponder *deadlineField() const { return m_deadlineField; }
    KXTokenField *contextField() const { return m_contextField; }
    QVInlineDateEdit *startTimePicker() const { return m_startTimePicker; }
    QVInlineDateEdit *deadLinePicker() const { return m_deadLinePicker; }
    QToolButton *startAtButton() const { return m_startAtButton; }
    QToolButton *contextButton() const { return m_contextButton; }
    QToolButton *clearDeadlineButton() const { return m_clearDeadlineButton; }
    QToolButton *clearContextButton() const { return m_clearContextButton; }
    QWidget *notePanel() const { return m_notePanel; }
    QWidget *timePanel() const { return m_timePanel; }
    QWidget *attributePanel() const { return m_attributePanel; }
    QWidget *btnPanel() const { return m_btnPanel; }
    QVBoxPickerViewController *boxPicker() const { return m_boxPicker; }
    QVDateTimePickerViewController *starttimePickerCtrl() const { return m_starttimePickerCtrl; }
    QVDateTimePickerViewController *deadlinePickerCtrl() const { return m_deadlinePickerCtrl; }
    std::shared_ptr<KXTokenFieldController> tokenFieldCtrl() const { return m_tokenFieldCtrl; }
    QVDate startTimeForBinding() const { return m_startTimeForBinding; }
    QVDate deadLineForBinding() const { return m_deadLineForBinding; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The title and the two inline dates (their Return only takes the typed date).
    bool returnSaves(const QWidget *field) const override;

private:
    void layoutWindow();
    void loadProject();
    void showStartPicker(qint64 tag, QWidget *target, bool besideBoxPicker);
    void setStartFromPick(const QVDate &date);
    void setInlineDate(QVInlineDateEdit *control, const QVDate &date);
    void moveSubViewsWithDiff(int diff);
    void boxPickerDidHide();
    void datePickerMenuDidClose();
    void focusAfterStartField();
    // The context field's placeholder shows only while it holds no token.
    void updateContextPlaceholder();
    void putPopupsAway();
    // The save's checks before anything is stored; false stops it (its message already shown).
    bool checkBeforeStoring(const QString &title, const QString &contextName, QVBizProject::Namesake *answer);
    // Whether the stored project this window edits is gone (deleted since the window opened).
    bool isEditedProjectGone() const;
    // The fields the user changed since the window opened, onto the project as stored now, which
    // becomes the window's copy; nothing when it is no longer stored.
    void takeChangesOntoStored();

    std::shared_ptr<KXTokenFieldController> m_tokenFieldCtrl;
    QWidget *m_completionWindow = nullptr;
    QTableView *m_completionTableView = nullptr;
    ProjectPtr m_replicaProject;
    // A stored project as the window took it: Save writes only what the user changed since,
    // onto the project as stored then.
    std::shared_ptr<const Project> m_openedProject;
    std::weak_ptr<Project> m_project;
    QPointer<QVBoxPickerViewController> m_boxPicker;
    QPointer<QVDateTimePickerViewController> m_starttimePickerCtrl;
    QPointer<QVDateTimePickerViewController> m_deadlinePickerCtrl;

    KXTextFieldRefuseFirstResponder *m_starttimeField = nullptr;
    KXTextFieldRefuseFirstResponder *m_deadlineField = nullptr;
    KXTokenField *m_contextField = nullptr;
    QWidget *m_titlePanel = nullptr;
    QWidget *m_notePanel = nullptr;
    QWidget *m_timePanel = nullptr;
    QWidget *m_attributePanel = nullptr;
    QWidget *m_btnPanel = nullptr;
    QToolButton *m_startAtButton = nullptr;
    QToolButton *m_deadlineIcon = nullptr;
    QToolButton *m_contextButton = nullptr;
    QToolButton *m_clearDeadlineButton = nullptr;
    QToolButton *m_clearContextButton = nullptr;
    QVInlineDateEdit *m_startTimePicker = nullptr;
    QVInlineDateEdit *m_deadLinePicker = nullptr;
    QVDate m_startTimeForBinding;
    QVDate m_deadLineForBinding;
    bool m_settingInlineDates = false;
    bool m_dateMenuOpen = false;
};
