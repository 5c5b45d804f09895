/*
 * Builds the task edit form, fills it from a task and keeps it in step with that task until the
 * window closes. setTask may run once; after it the pickers and date controls write straight into
 * the working copy m_replicaTask, and the update methods redraw the rows from there. Title, notes
 * and tokens stay in their fields until save collects them with gatherFields and passes them to
 * QVTaskEditSave. The pickers share the application's popup window, and its Hide event, caught in
 * eventFilter, tells which row icon to lower. Both save and cancel go through releasePickers
 * before the base class finishes.
 */
#include "QVTaskEditWindowController.h"

#include "Assignment.h"
#include "Contact.h"
#include "KWColor.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWView.h"
#include "KXTokenField.h"
#include "QVAlertUtils.h"
#include "QVBizTask.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVDashLine.h"
#include "QVDateCalendar.h"
#include "QVDateTimePickerViewController.h"
#include "QVDefines.h"
#include "QVDropWindowManager.h"
#include "QVGlobalData.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVNotesTextView.h"
#include "QVProposedDates.h"
#include "QVRepeatMode.h"
#include "QVSettings.h"
#include "QVStringHelpers.h"
#include "QVUtils.h"
#include "Reminder.h"
#include "ReminderPickerViewController.h"
#include "StartTimeValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

const QColor placeholderColor(0xAB, 0xB0, 0xB7);
// Used for the repeat row of a single occurrence of a repeating task, where the placeholder
// explains why no rule can be set.
const QColor instancePlaceholderColor(0xD1, 0xD3, 0xD7);
const QColor boxNameColor(0x12, 0x82, 0xCD);
const QColor readOnlyNotesColor(0x7D, 0x80, 0x82);
const QColor readOnlyLineColor(0xCB, 0xCD, 0xCE);

constexpr int RowHeight = 24;
constexpr int IconSize = 20;

void setPlaceholder(QLineEdit *field, const QString &key, const QColor &color = placeholderColor)
{
    field->setPlaceholderText(QVLocalizedString(key));
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, color);
    field->setPalette(palette);
}

// Sets both text roles, so it works for widgets that draw with Text, such as line edits, and for
// those that draw with WindowText.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The key is kept on the field as a property because updateTokenPlaceholders blanks the
// placeholder while the field holds a token and needs the key to bring the text back.
void setTokenPlaceholder(KXTokenField *field, const QString &key)
{
    field->setProperty("placeholderKey", key);
    setPlaceholder(field->editor(), key);
}

} // namespace

// Leaves an empty form without a task. setTask has to follow before a picker is opened, since the
// pickers read the working copy without checking for it.
QVTaskEditWindowController::QVTaskEditWindowController(QWidget *parent)
    : QVBaseEditWindowController(parent)
{
    setObjectName(QStringLiteral("QVTaskEditWindowController"));
    buildForm();
}

QVTaskEditWindowController::~QVTaskEditWindowController()
{
    // The token fields share ownership of this controller, so it can live a little longer than the
    // window's own members. Cutting the delegate keeps its calls from reaching a window that is
    // being destroyed.
    if (m_tokenFieldCtrl)
        m_tokenFieldCtrl->setDelegate(nullptr);
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    const KWViewController *shown = manager.currentViewController();
    // The popup manager serves the whole application, so the popup is dismissed only when it shows
    // one of this window's own pickers. That has to come before the deletes below, or the manager
    // would go on showing a deleted controller.
    if (shown && (shown == m_boxPicker || shown == m_reminderPicker || shown == m_deadlinePickerCtrl
                  || shown == m_starttimePickerCtrl
                  || (m_priorityPicker && shown == m_priorityPicker->viewController())
                  || (m_repeatModePicker && shown == m_repeatModePicker->viewController())))
        manager.dismissPopupWindow();
    // These four are created without a parent, so they are deleted by hand; the box and reminder
    // pickers may still be null if they were never opened. The priority and repeat pickers are
    // held by smart pointers and go by themselves.
    delete m_boxPicker;
    delete m_reminderPicker;
    delete m_starttimePickerCtrl;
    delete m_deadlinePickerCtrl;
}

// ---- Building the form ----

QPushButton *QVTaskEditWindowController::button(const QString &name) const
{
    // Gives null for a name that buildForm did not register. setHighlighted copes with that, but
    // the callers that use the result directly do not check it, so their names must match those in
    // buildForm.
    return m_buttons.value(name);
}

// Lays the form out with fixed coordinates, panel under panel, in its full height with all rows
// open. Later changes only move panels relative to this layout, so the numbers here are the
// starting point for setTask, applyReadOnlyForm and showMoreAttribute.
void QVTaskEditWindowController::buildForm()
{
    KWView *bg = bgView();
    const int width = WindowWidth;
    auto panel = [bg, width](const char *name, int y, int height, QWidget *parent = nullptr) {
        auto *view = new QWidget(parent ? parent : bg);
        view->setObjectName(QString::fromLatin1(name));
        view->setGeometry(0, y, width, height);
        return view;
    };
    // Makes a row icon and registers it by name for button(). It is checkable because the checked
    // state is the highlight: the style sheet paints it and setHighlighted switches it.
    auto iconButton = [this](const char *name, const QString &image, QWidget *parent, int x, int y) {
        auto *btn = new QPushButton(parent);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setFlat(true);
        btn->setCheckable(true);
        btn->setFocusPolicy(Qt::ClickFocus);
        btn->setIcon(QIcon(KWImage::imageNamed(image, devicePixelRatioF())));
        btn->setIconSize(QSize(16, 16));
        // Centres the icon in its row: with a row at y 8 the offset is (24 - 20) / 2 = 2, so the
        // icon sits at y 10.
        btn->setGeometry(x, y + (RowHeight - IconSize) / 2, IconSize, IconSize);
        btn->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:4px;}"
                                          "QPushButton:checked{background:#DCEBF7;}"));
        m_buttons.insert(btn->objectName(), btn);
        return btn;
    };
    // Makes a small button that starts hidden and is shown once its row has something to clear or
    // revert. It takes no focus, so pressing it does not by itself pull the keyboard out of a
    // field.
    auto clearButton = [this](const char *name, QWidget *parent, int x, int y, const QString &image = QStringLiteral("icon-editpage-clear")) {
        auto *btn = new QPushButton(parent);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setFlat(true);
        btn->setFocusPolicy(Qt::NoFocus);
        btn->setIcon(QIcon(KWImage::imageNamed(image, devicePixelRatioF())));
        btn->setIconSize(QSize(12, 12));
        btn->setGeometry(x, y + (RowHeight - 16) / 2, 16, 16);
        btn->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
        btn->hide();
        m_buttons.insert(btn->objectName(), btn);
        return btn;
    };
    // Makes a line edit that opens a picker instead of taking text. Its focus and click events
    // come back to this window through the delegate and are told apart by the field pointer or its
    // object name.
    auto pickerField = [this](const char *name, QWidget *parent, const QRect &frame) {
        auto *field = new KXTextFieldRefuseFirstResponder(parent);
        field->setObjectName(QString::fromLatin1(name));
        field->setGeometry(frame);
        field->setFrame(false);
        field->setFont(KWFont::systemFontOfSize(13));
        field->setDelegate(this);
        return field;
    };
    // No delegate is set here, because the shared token controller is only made at the end of
    // buildForm; the initialize methods connect each field to it later.
    auto tokenField = [](const char *name, QWidget *parent, const QRect &frame) {
        auto *field = new KXTokenField(parent);
        field->setObjectName(QString::fromLatin1(name));
        // The first row of tokens is lower than a text row: level its text with the other rows.
        field->setGeometry(frame.adjusted(0, 2, 0, 2 - (frame.height() - KXTokenField::FirstRowHeight)));
        return field;
    };

    // Title and notes.
    m_titlePanel = panel("titlePanel", 0, 44);
    // Title, notes, Cancel and Save are not created here but taken over into the panels, so they
    // move along when a panel is shifted.
    titleField()->setParent(m_titlePanel);
    titleField()->setGeometry(40, 12, 540, RowHeight);
    titleField()->setFrame(false);
    m_notePanel = panel("notePanel", 44, NotesRestHeight + 12);
    descView()->setParent(m_notePanel);
    descView()->setGeometry(38, 6, 546, NotesRestHeight);
    descView()->setFrameStyle(0);
    alignNotesWithTitle();
    connect(descView(), &QTextEdit::textChanged, this, &QVTaskEditWindowController::textDidChange);

    // Start, deadline, all-day.
    const int timeY = 44 + NotesRestHeight + 12;
    // The panels below follow as offsets from timeY: 40 high for the times, then 76 at +40, 76 at
    // +116, 37 at +192 and 50 at +229. Changing one height means changing each offset after it.
    m_timePanel = panel("timePanel", timeY, 40);
    iconButton("startAtButton", QStringLiteral("icon-editpage-start"), m_timePanel, 10, 8);
    m_starttimeField = pickerField("starttimeField", m_timePanel, QRect(40, 8, 200, RowHeight));
    m_startTimePicker = QVTaskEditParts::current().makeDateControl(m_timePanel);
    m_startTimePicker->setObjectName(QStringLiteral("startTimePicker"));
    m_startTimePicker->setGeometry(120, 8, 130, RowHeight);
    m_deadlineField = pickerField("deadlineField", m_timePanel, QRect(270, 8, 170, RowHeight));
    // Lies inside the deadline field and covers its text, which formatDeadline therefore keeps to
    // a single space. The start picker is a sibling of its field instead, because updateTimeFields
    // slides it along behind the box name.
    m_deadLinePicker = QVTaskEditParts::current().makeDateControl(m_deadlineField);
    m_deadLinePicker->setObjectName(QStringLiteral("deadLinePicker"));
    m_deadLinePicker->setGeometry(4, 0, 160, RowHeight);
    clearButton("clearDeadlineButton", m_timePanel, 444, 8);
    m_alldayCheckbox = new QCheckBox(m_timePanel);
    m_alldayCheckbox->setObjectName(QStringLiteral("alldayCheckbox"));
    m_alldayCheckbox->setGeometry(480, 8, 110, RowHeight);
    m_alldayCheckbox->setFocusPolicy(Qt::ClickFocus);
    // Listens to clicked and not to toggled, so the setChecked calls in setTask and
    // repeatPickerDidEditRepeater do not run alldayChanged and shift the times.
    connect(m_alldayCheckbox, &QCheckBox::clicked, this, [this](bool on) { alldayChanged(on); });
    connect(m_startTimePicker, &QVClickDateControl::clicked, this, [this] { datePickerDidClicked(m_startTimePicker); });
    connect(m_deadLinePicker, &QVClickDateControl::clicked, this, [this] { datePickerDidClicked(m_deadLinePicker); });
    connect(m_startTimePicker, &QVClickDateControl::dateChanged, this, &QVTaskEditWindowController::startTimeDatePickerDidChange);
    connect(m_deadLinePicker, &QVClickDateControl::dateChanged, this, &QVTaskEditWindowController::deadLinePickerDidChange);

    // Project, context, priority, tags.
    m_attributePanel = panel("attributePanel", timeY + 40, 76);
    iconButton("projectButton", QStringLiteral("icon-editpage-project"), m_attributePanel, 10, 8);
    m_projectField = tokenField("projectField", m_attributePanel, QRect(40, 8, 228, RowHeight));
    clearButton("clearProjectButton", m_attributePanel, 270, 8);
    iconButton("contextButton", QStringLiteral("icon-editpage-context"), m_attributePanel, 300, 8);
    m_contextField = tokenField("contextField", m_attributePanel, QRect(330, 8, 228, RowHeight));
    clearButton("clearContextButton", m_attributePanel, 562, 8);
    iconButton("priorityButton", QStringLiteral("icon-editpage-priority"), m_attributePanel, 10, 44);
    m_priorityField = pickerField("priorityField", m_attributePanel, QRect(40, 44, 228, RowHeight));
    iconButton("tagButton", QStringLiteral("icon-editpage-tag"), m_attributePanel, 300, 44);
    m_tagsField = tokenField("tagsField", m_attributePanel, QRect(330, 44, 228, RowHeight));
    clearButton("clearTagsButton", m_attributePanel, 562, 44);

    // Repeat and reminders.
    m_repeatAndReminderPanel = panel("repeatAndReminderPanel", timeY + 116, 76);
    // The repeat row has a panel of its own inside this one, so a sent task can hide it and keep
    // the reminders.
    m_repeatPanel = panel("repeatPanel", 0, 38, m_repeatAndReminderPanel);
    iconButton("repeatBtn", QStringLiteral("icon-editpage-repeat-ori"), m_repeatPanel, 10, 8);
    m_repeatField = pickerField("repeatField", m_repeatPanel, QRect(40, 8, 480, RowHeight));
    clearButton("clearRepeatButton", m_repeatPanel, 524, 8);
    clearButton("revertRepeatButton", m_repeatPanel, 546, 8, QStringLiteral("icon-editpage-revert"));
    iconButton("reminderButton", QStringLiteral("icon-editpage-reminder"), m_repeatAndReminderPanel, 10, 44);
    m_remindersField = pickerField("remindersField", m_repeatAndReminderPanel, QRect(40, 44, WideRemindersWidth, 22));
    clearButton("clearRemindersButton", m_repeatAndReminderPanel, 578, 44);

    // Send to.
    m_sendToPanel = panel("sendToPanel", timeY + 192, 37);
    iconButton("asignButton", QStringLiteral("icon-editpage-assign"), m_sendToPanel, 10, 6);
    m_assignField = tokenField("assignField", m_sendToPanel, QRect(40, 6, 300, RowHeight));
    clearButton("clearAssignmentButton", m_sendToPanel, 342, 6);
    m_autoCompleteCheckbox = new QCheckBox(m_sendToPanel);
    m_autoCompleteCheckbox->setObjectName(QStringLiteral("autoCompleteCheckbox"));
    m_autoCompleteCheckbox->setGeometry(370, 6, 220, RowHeight);
    m_autoCompleteCheckbox->setFocusPolicy(Qt::ClickFocus);
    m_autoCompleteCheckbox->hide();

    // Buttons.
    m_btnPanel = panel("btnPanel", timeY + 229, 50);
    m_showMoreBtn = new QPushButton(m_btnPanel);
    m_showMoreBtn->setObjectName(QStringLiteral("showMoreBtn"));
    m_showMoreBtn->setFlat(true);
    m_showMoreBtn->setFocusPolicy(Qt::NoFocus);
    m_showMoreBtn->setGeometry(10, 12, 150, 26);
    connect(m_showMoreBtn, &QPushButton::clicked, this, &QVTaskEditWindowController::showMoreAttribute);
    cancelBtn()->setParent(m_btnPanel);
    cancelBtn()->setGeometry(WindowWidth - 200, 12, 90, 26);
    saveBtn()->setParent(m_btnPanel);
    saveBtn()->setGeometry(WindowWidth - 100, 12, 90, 26);

    // The full height, NotesRestHeight + 335: 56 for the title and the margin of the notes, 229
    // down to the buttons and 50 for the buttons themselves.
    const int height = timeY + 229 + 50;
    bg->setGeometry(0, 0, WindowWidth, height);
    resize(WindowWidth, height);

    for (const char *name : {"clearDeadlineButton", "clearProjectButton", "clearContextButton", "clearTagsButton",
                             "clearRepeatButton", "revertRepeatButton", "clearRemindersButton",
                             "clearAssignmentButton"}) {
        QPushButton *btn = m_buttons.value(QString::fromLatin1(name));
        // Capturing the bare pointer works because the names are string literals, which live as
        // long as the program. The last else takes whatever name is left, so a further clear
        // button needs a branch of its own before it.
        connect(btn, &QPushButton::clicked, this, [this, name] {
            const QByteArray which(name);
            if (which == "clearDeadlineButton") clearDeadline();
            else if (which == "clearProjectButton") clearProject();
            else if (which == "clearContextButton") clearContext();
            else if (which == "clearTagsButton") clearTags();
            else if (which == "clearRepeatButton") clearRepeat();
            else if (which == "revertRepeatButton") revertRepeat();
            else if (which == "clearRemindersButton") clearReminders();
            else clearAssignment();
        });
    }
    // Row icons open what their row opens.
    connect(button(QStringLiteral("startAtButton")), &QPushButton::clicked, this, [this] { textFieldDidRefuseFirstResponder(m_starttimeField); });
    // The icons take the same path as a press on the field itself, so the conditions in
    // textFieldDidRefuseFirstResponder hold for both.
    connect(button(QStringLiteral("priorityButton")), &QPushButton::clicked, this, [this] { textFieldDidRefuseFirstResponder(m_priorityField); });
    connect(button(QStringLiteral("repeatBtn")), &QPushButton::clicked, this, [this] { textFieldDidRefuseFirstResponder(m_repeatField); });
    connect(button(QStringLiteral("reminderButton")), &QPushButton::clicked, this, [this] { textFieldDidRefuseFirstResponder(m_remindersField); });
    // Token rows have no picker; their icons put the cursor into the field, and focusTokenField
    // ignores the press while the field is locked or hidden.
    connect(button(QStringLiteral("projectButton")), &QPushButton::clicked, this, [this] { focusTokenField(m_projectField); });
    connect(button(QStringLiteral("contextButton")), &QPushButton::clicked, this, [this] { focusTokenField(m_contextField); });
    connect(button(QStringLiteral("tagButton")), &QPushButton::clicked, this, [this] { focusTokenField(m_tagsField); });
    connect(button(QStringLiteral("asignButton")), &QPushButton::clicked, this, [this] { focusTokenField(m_assignField); });

    // Dashed lines under the panels.
    for (QWidget *view : {m_titlePanel, m_notePanel, m_timePanel, m_attributePanel, m_repeatAndReminderPanel}) {
        QVDashLine *line = QVDashLine::horizonLineWithFrame(QRect(6, view->height() - 1, width - 12, 1), view);
        // The name matters: moveSubViewsWithDiff finds the line under the notes by it to keep it
        // at the bottom edge, and applyReadOnlyForm finds the lines it hides.
        line->setObjectName(QStringLiteral("dashLine"));
    }

    setBackgroundColor(QColor::fromRgbF(0x2A / 255.0, 0x2A / 255.0, 0x2A / 255.0, 0.96), 10);
    setDelegate(this);
    // These four are watched for Tab and Shift-Tab, which eventFilter turns into moves along the
    // form's own focus order.
    for (QWidget *widget : {static_cast<QWidget *>(titleField()), static_cast<QWidget *>(descView()),
                            static_cast<QWidget *>(m_startTimePicker), static_cast<QWidget *>(m_deadLinePicker)})
        widget->installEventFilter(this);

    QTableView *table = nullptr;
    m_completionWindow = KXTokenFieldController::newCompletionPanel(this, &table);
    m_tokenFieldCtrl = std::make_shared<KXTokenFieldController>(m_completionWindow, table);
    m_tokenFieldCtrl->setDelegate(this);

    // Start and deadline get a picker each. Both report to datetimePickerDidPickDate, which tells
    // them apart by the tag set at each opening, so no opening may skip setting it.
    m_starttimePickerCtrl = new QVDateTimePickerViewController(QVDateTimePickerViewController::DateAndTime);
    m_starttimePickerCtrl->setDelegate(this);
    m_deadlinePickerCtrl = new QVDateTimePickerViewController(QVDateTimePickerViewController::DateAndTime);
    m_deadlinePickerCtrl->setDelegate(this);
}

// Takes over the task and fills the form; a null task or a second call is ignored. A stored task
// is edited through a copy, so Cancel leaves it as it was. A new task, known by its empty uuid, is
// itself the working copy, so picks go straight into the object that was handed in.
void QVTaskEditWindowController::setTask(const TaskPtr &task)
{
    if (!task || m_replicaTask)
        return;
    m_task = task;
    const bool isNew = task->uuid().isEmpty();
    m_replicaTask = isNew ? task : task->getCopyForEdit();
    if (!isNew) {
        // A snapshot that the form does not touch. Save compares the working copy with it to find
        // what the user changed, and isEditedTaskGone looks the task up by its uuid and repeatNo.
        m_openedTask = task->copy();
        // An occurrence only planned (not stored yet) is stored by Save, not taken for gone.
        const std::shared_ptr<QVDatabase> database = QVDatabase::current();
        m_openedStored = database && database->dbTask().findById(task->uuid(), task->repeatNo());
    }
    // Named like the project window: without a name the window system shows the program's name,
    // the main window's, and the edit window cannot be told apart from it.
    setWindowTitle(isNew ? QVLocalizedString("new_task") : task->title());

    m_showMoreBtn->setText(QVLocalizedString("add_repeat_reminder_receiver"));
    m_showMoreBtn->setFont(QVMacAttributesHelper::editWindowShowMoreBtnAttribute().fontOr(m_showMoreBtn->font()));
    m_autoCompleteCheckbox->setText(QVLocalizedString("auto_complete"));

    // A stored task opens with all rows in place. The null pointer is also a signal: nextFocus
    // takes it to mean that the lower rows can be reached.
    if (!isNew) {
        delete m_showMoreBtn;
        m_showMoreBtn = nullptr;
    } else {
        // The repeat, reminder and send-to rows wait for Show More.
        moveWindow(this, -HiddenBand);
        moveView(bgView(), -HiddenBand, true);
        moveView(m_btnPanel, -HiddenBand, false);
        m_repeatAndReminderPanel->hide();
        m_sendToPanel->hide();
        m_btnPanel->raise();
        // Nothing can be saved yet; initializeTitleAndNotes enables the button if the new task
        // already carries a title.
        saveBtn()->setEnabled(false);
    }

    // m_observing records that the observers are on, so that releasePickers takes them off once
    // and not again.
    m_replicaTask->addSelfObservers();
    m_observing = true;
    // A copy of the rule as it was at opening, kept apart from the edits so that revertRepeat can
    // return to it.
    if (m_replicaTask->legacyRepeater())
        m_repeaterForRevert = m_replicaTask->legacyRepeater()->copy();

    m_alldayCheckbox->setChecked(m_replicaTask->allday());
    // Set before the box picker is first created, as getBoxPickerCtrl passes it on.
    m_hasProject = m_replicaTask->isInProject();

    initializeTitleAndNotes();
    initializeTimeField();
    initializeProjectField();
    initializeContextField();
    initializedPriorityField();
    initializeTagsField();
    initializeRepeatField();
    initializedRemindersField();
    initializeAssignmentField();
    // Comes after the token fields have received their placeholder keys and first tokens, since
    // both decide what is shown.
    updateTokenPlaceholders();

    if (isNew)
        titleField()->setFocus();
    else
        descView()->setFocus();
}

// Judged by the task that was handed in, held weakly: once that object is gone, or has been given
// a uuid, the answer is false.
bool QVTaskEditWindowController::isNewTask() const
{
    const TaskPtr handed = m_task.lock();
    return handed && handed->uuid().isEmpty();
}

// Tells whether the task was deleted elsewhere while the window was open. A new task and an
// occurrence that was not stored at opening do not count as gone. Without a database the answer is
// true, which stops the save. A task that was only trashed still counts as present, since just the
// deletion mark is tested.
bool QVTaskEditWindowController::isEditedTaskGone() const
{
    if (!m_openedTask || !m_openedStored)
        return false;
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return true;
    const TaskPtr stored = database->dbTask().findById(m_openedTask->uuid(), m_openedTask->repeatNo());
    return !stored || stored->deleted().isValid();
}

bool QVTaskEditWindowController::isReceivedTask() const
{
    return m_replicaTask && m_replicaTask->hasSender();
}

bool QVTaskEditWindowController::isSentTask() const
{
    return m_replicaTask && m_replicaTask->hasAssignment();
}

void QVTaskEditWindowController::initializeTitleAndNotes()
{
    setPlaceholder(titleField(), QStringLiteral("new_task"));
    setTextColor(titleField(), KWColor333333());
    titleField()->setFont(KWFont::systemFontOfSize(12));
    titleField()->setText(m_replicaTask->title());
    controlTextDidChange();
    // A new task needs a title that is more than white space before it can be saved; for a stored
    // task the button is left alone here.
    if (isNewTask())
        saveBtn()->setEnabled(!titleField()->text().trimmed().isEmpty());

    const TaskPtr handed = m_task.lock();
    // The attachments come from the task handed in; if that object no longer exists, the notes are
    // shown without any.
    showNotes(m_replicaTask->notes(), handed ? handed->localAttachments() : QList<TaskLocalAttachmentPtr>());
    descView()->setFont(KWFont::systemFontOfSize(12));
    descView()->setPlaceholderText(QVLocalizedString("description"));
    // Fits the form to the loaded notes now. applyReadOnlyForm below removes panels by their
    // current height, so the notes panel must have its final height before that.
    textDidChange();
    descView()->moveCursor(QTextCursor::Start);

    if (isReceivedTask() || isSentTask())
        applyReadOnlyForm();
}

// Takes a panel out of the form and closes the gap: window and background lose its height and the
// panels below move up by as much. The caller has to name all panels beneath it. Removing the 40
// high time panel, for instance, lifts each panel in the list by 40.
void QVTaskEditWindowController::removePanel(QWidget *panel, const QList<QWidget *> &below)
{
    const int height = panel->height();
    panel->hide();
    moveWindow(this, -height);
    moveView(bgView(), -height, true);
    for (QWidget *view : below)
        moveView(view, -height, false);
}

// Turns the form into the one for a received or sent task: title and notes can be read but not
// edited, and a sent task also loses its times and repeat rule. It may run only once per window,
// because its shifts are relative and would add up.
void QVTaskEditWindowController::applyReadOnlyForm()
{
    const TaskPtr handed = m_task.lock();
    // Empty notes that cannot be edited are of no use, so their panel goes altogether; the same
    // happens when the task handed in no longer exists.
    const bool notesEmpty = !handed || handed->notes().isEmpty();
    if (notesEmpty) {
        removePanel(m_notePanel, {m_timePanel, m_attributePanel, m_repeatAndReminderPanel, m_sendToPanel, m_btnPanel});
    } else {
        setTextColor(descView(), readOnlyNotesColor);
    }
    if (isSentTask()) {
        // The notes panel is not in the list because it lies above the times and keeps its place.
        removePanel(m_timePanel, {m_attributePanel, m_repeatAndReminderPanel, m_sendToPanel, m_btnPanel});
        m_repeatPanel->hide();
        moveWindow(this, -SentFormCut);
        moveView(bgView(), -SentFormCut, true);
        // The reminders row takes the repeat row's place.
        for (QWidget *child : m_repeatAndReminderPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // 38 is the height buildForm gives the repeat panel. The reminder icon and field rise
            // from y 44 to 6, and the dashed line, which is a child as well, from 75 to 37.
            if (child != m_repeatPanel)
                moveView(child, -38, false);
        }
        // The panel itself loses SentFormCut in height, while the two panels below it move up by
        // the same amount. Window and background were cut by it above, so the four must use the
        // same value.
        moveView(m_repeatAndReminderPanel, -SentFormCut, true);
        moveView(m_sendToPanel, -SentFormCut, false);
        moveView(m_btnPanel, -SentFormCut, false);
    }
    // Read-only rather than disabled, so the text can still be selected and copied.
    titleField()->setReadOnly(true);
    descView()->setReadOnly(true);
    // The disabled band shows through the read-only title and notes.
    titleField()->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;}"));
    descView()->viewport()->setAutoFillBackground(false);
    descView()->setStyleSheet(QStringLiteral("QTextEdit{background:transparent;}"));
    setNotesReceived(isReceivedTask());
    for (QWidget *panel : {m_titlePanel, m_notePanel}) {
        if (auto *line = panel->findChild<QVDashLine *>(QStringLiteral("dashLine")))
            line->hide();
    }
    // One solid line takes the place of the dashed ones and closes off the read-only band at the
    // top.
    auto *line = new KWView(bgView());
    line->setObjectName(QStringLiteral("readOnlyLine"));
    line->setBackgroundColor(readOnlyLineColor);
    // The line goes to the bottom edge of the last read-only panel still shown. With the notes
    // removed that is the title panel, 44 high, so the line lies at y 43, and the disabled band
    // reaches down to it.
    const QWidget *above = notesEmpty ? m_titlePanel : m_notePanel;
    line->setGeometry(0, above->geometry().bottom(), bgView()->width(), 1);
    line->show();
    bgView()->setEditable(false);
    bgView()->setDisableHeight(line->y());
}

// ---- Times ----

void QVTaskEditWindowController::setDateControlsShowTime(bool showsTime)
{
    m_startTimePicker->setShowsTime(showsTime);
    m_deadLinePicker->setShowsTime(showsTime);
}

void QVTaskEditWindowController::initializeTimeField()
{
    setPlaceholder(m_starttimeField, QStringLiteral("start_time"));
    setPlaceholder(m_deadlineField, QStringLiteral("deadline"));
    m_alldayCheckbox->setText(QVLocalizedString("allday"));
    setDateControlsShowTime(!m_replicaTask->allday());
    // A task without a start begins with both pickers hidden. The call to updateTimeFields below
    // brings the deadline picker back if there is a deadline.
    if (m_replicaTask->startAt().isNull()) {
        m_startTimePicker->hide();
        m_deadLinePicker->hide();
    }
    updateTimeFields();
}

// Finds the box whose name the start row shows. It clears completed and trashed on the working
// copy for the duration of the query and then puts them back, so no return may come in between.
qint32 QVTaskEditWindowController::startBoxType() const
{
    // A completed or trashed task names the box of its dates and attribute.
    const QVDate completed = m_replicaTask->completed();
    const QVDate trashed = m_replicaTask->trashed();
    m_replicaTask->setCompleted(QVDate());
    m_replicaTask->setTrashed(QVDate());
    qint32 type = QVBizTask::getTaskBoxType(m_replicaTask);
    m_replicaTask->setCompleted(completed);
    m_replicaTask->setTrashed(trashed);
    // An assignee outranks the dates: a task already sent, or one with an assignee token in the
    // field, belongs to Waiting.
    if (isSentTask() || !m_assignField->committedTokens().isEmpty())
        type = QVBoxTypeWaiting;
    return type;
}

// Does more than its name says: besides returning the box name it brings the start picker up to
// date and makes the start the earliest date the deadline control accepts.
QString QVTaskEditWindowController::formatStarttime()
{
    m_startTimePicker->setDate(m_replicaTask->startAt());
    m_deadLinePicker->setMinimumDate(m_replicaTask->startAt());
    return QVLocalizedString(boxTypeEnumToStr(QVBoxType(startBoxType())));
}

// Also shows, fills or hides the deadline picker, depending on whether the task has a deadline.
QString QVTaskEditWindowController::formatDeadline()
{
    if (m_replicaTask->endAt().isNull()) {
        m_deadLinePicker->hide();
        return QString();
    }
    m_deadLinePicker->show();
    m_deadLinePicker->setDate(m_replicaTask->endAt());
    // A single space, not an empty string: it keeps the placeholder from showing behind the picker
    // inside the field, and updateTimeFields reads any text as a sign to show the clear button.
    return QStringLiteral(" ");
}

// Redraws all that depends on the times. It has to run after a change to the start, the all-day
// flag or the assignee, and after a deadline is set or cleared outside its own control.
void QVTaskEditWindowController::updateTimeFields()
{
    m_starttimeField->setText(formatStarttime());
    setTextColor(m_starttimeField, boxNameColor);
    const int textWidth = QFontMetrics(m_starttimeField->font()).horizontalAdvance(m_starttimeField->text());
    // Places the start picker 15 pixels behind the box name, whose width varies with box and
    // language. With the field at x 40 and a name 50 wide, the picker lands at x 105.
    m_startTimePicker->move(m_starttimeField->x() + textWidth + 15, m_startTimePicker->y());
    const QString deadline = formatDeadline();
    m_deadlineField->setText(deadline);
    if (isSentTask()) {
        m_starttimeField->setEnabled(false);
        m_deadlineField->setEnabled(false);
    } else {
        button(QStringLiteral("clearDeadlineButton"))->setVisible(!deadline.isEmpty());
    }
    updateRepeatField();
    // Not a needless repeat: updateRepeatField returns early for a single occurrence and then does
    // not refresh the reminders itself.
    updateRemindersField();
}

// The flag goes onto the task before its times are adjusted, and the rows are redrawn last, so
// they show the adjusted times in the new format.
void QVTaskEditWindowController::alldayChanged(bool allday)
{
    m_alldayCheckbox->setChecked(allday);
    m_replicaTask->setAllday(allday);
    m_starttimePickerCtrl->updateDateTimePickerMode(!allday);
    m_replicaTask->updateTimeAfterAlldaySwitched();
    setDateControlsShowTime(!allday);
    updateTimeFields();
}

void QVTaskEditWindowController::clearDeadline()
{
    m_replicaTask->setEndAt(QVDate());
    updateTimeFields();
}

void QVTaskEditWindowController::startTimeDatePickerDidChange()
{
    // The start decides the box name, the earliest deadline and the text of relative reminders, so
    // the whole row set is redrawn.
    m_replicaTask->setStartAt(m_startTimePicker->date());
    updateTimeFields();
}

void QVTaskEditWindowController::deadLinePickerDidChange()
{
    m_replicaTask->setEndAt(m_deadLinePicker->date());
}

// ---- Token fields' setup ----

void QVTaskEditWindowController::initializeProjectField()
{
    setTokenPlaceholder(m_projectField, QStringLiteral("project"));
    m_projectField->setMaxTokensCount(1);
    m_projectField->setMaxCompletionWidth(230);
    // The four token fields share one controller, which passes the field along in its calls; the
    // handlers tell the fields apart by that pointer.
    m_projectField->setDelegate(m_tokenFieldCtrl);
    if (m_replicaTask->isInProject()) {
        m_projectField->setTokens({m_replicaTask->projectTitle()});
        // A field that holds its one token is locked, and clearProject opens it again.
        m_projectField->setEnabled(false);
        button(QStringLiteral("clearProjectButton"))->show();
    }
}

void QVTaskEditWindowController::initializeContextField()
{
    // A sent task has no context row. The field is hidden without a placeholder key or delegate,
    // and the auto-complete box, read from the assignment, is shown instead.
    if (isSentTask()) {
        m_autoCompleteCheckbox->show();
        m_autoCompleteCheckbox->setChecked(m_replicaTask->assignment() && m_replicaTask->assignment()->isAutoComplete());
        m_contextField->hide();
        button(QStringLiteral("contextButton"))->hide();
        return;
    }
    setTokenPlaceholder(m_contextField, QStringLiteral("context"));
    m_contextField->setMaxTokensCount(1);
    m_contextField->setMaxCompletionWidth(180);
    m_contextField->setDelegate(m_tokenFieldCtrl);
    if (!m_replicaTask->contextId().isEmpty()) {
        m_contextField->setTokens({m_replicaTask->contextTitle()});
        m_contextField->setEnabled(false);
        button(QStringLiteral("clearContextButton"))->show();
    }
}

void QVTaskEditWindowController::initializedPriorityField()
{
    // A sent task shows no priority row, so the field needs no text or colour; nextFocus leaves it
    // out for the same reason.
    if (isSentTask()) {
        m_priorityField->hide();
        button(QStringLiteral("priorityButton"))->hide();
        return;
    }
    setPlaceholder(m_priorityField, QStringLiteral("priority"));
    updatePriorityFields();
}

void QVTaskEditWindowController::updatePriorityFields()
{
    // Priority 0 means none. The word for priority is then set as the field's real text but in the
    // placeholder colour, so the row looks empty.
    const qint64 priority = m_replicaTask->priority();
    const QColor color = priority != 0 ? QVDefines::priorityColor(priority) : placeholderColor;
    m_priorityField->setText(priority != 0 ? QVDefines::priorityTitle(priority) : QVLocalizedString("priority"));
    setTextColor(m_priorityField, color);
    m_priorityField->setFont(QVMacAttributesHelper::editWindowPriorityAttributeWithColor(color).fontOr(m_priorityField->font()));
}

void QVTaskEditWindowController::initializeTagsField()
{
    setTokenPlaceholder(m_tagsField, QStringLiteral("tags"));
    // The same number as QVTaskEditSave::MaxTags, which applies the limit again when saving; the
    // two should change together. Unlike project and context, the field stays enabled when it is
    // filled, so more tags can be added.
    m_tagsField->setMaxTokensCount(5);
    m_tagsField->setMaxCompletionWidth(320);
    m_tagsField->setTag(0);
    m_tagsField->setDelegate(m_tokenFieldCtrl);
    if (!m_replicaTask->tags().isEmpty()) {
        m_tagsField->setTokens(m_replicaTask->tags());
        button(QStringLiteral("clearTagsButton"))->show();
    }
}

void QVTaskEditWindowController::initializeRepeatField()
{
    updateRepeatField();
}

// Shows the row in one of two states: closed with an explanation for a single occurrence, or open
// with the rule as text. Both states set icon, enabling and placeholder in full, so the method can
// be called again at any time after setTask.
void QVTaskEditWindowController::updateRepeatField()
{
    QPushButton *repeatBtn = button(QStringLiteral("repeatBtn"));
    // A repeatNo marks one occurrence of a repeating task; the rule cannot be changed from there,
    // so field, icon and both buttons are switched off.
    if (!m_replicaTask->repeatNo().isEmpty()) {
        repeatBtn->setEnabled(false);
        repeatBtn->setIcon(QIcon(KWImage::imageNamed(QStringLiteral("icon-editpage-repeat-disabled"), devicePixelRatioF())));
        m_repeatField->setEnabled(false);
        m_repeatField->setText(QString());
        setPlaceholder(m_repeatField, QStringLiteral("sub_repeater_task_cannot_set_repeater_msg"), instancePlaceholderColor);
        button(QStringLiteral("clearRepeatButton"))->hide();
        button(QStringLiteral("revertRepeatButton"))->hide();
        return;
    }
    repeatBtn->setEnabled(true);
    repeatBtn->setIcon(QIcon(KWImage::imageNamed(QStringLiteral("icon-editpage-repeat-ori"), devicePixelRatioF())));
    m_repeatField->setEnabled(true);
    setPlaceholder(m_repeatField, QStringLiteral("repeat"));
    const QString text = m_replicaTask->legacyRepeater() ? QVUtils::formatRepeater(m_replicaTask->legacyRepeater(), true) : QString();
    m_repeatField->setText(text);
    // Clearing needs a visible rule text as well as hasRepeater, while reverting asks for
    // hasRepeater alone. After clearRepeat the task has no rule text, so the clear button goes
    // away.
    button(QStringLiteral("clearRepeatButton"))->setVisible(!text.isEmpty() && m_replicaTask->hasRepeater());
    button(QStringLiteral("revertRepeatButton"))->setVisible(m_replicaTask->hasRepeater());
    updateRemindersField();
}

void QVTaskEditWindowController::initializedRemindersField()
{
    setPlaceholder(m_remindersField, QStringLiteral("reminders"));
    updateRemindersField();
}

// Joins the reminders into one line, separated by commas. A relative reminder shows its distance
// from the start, so the line has to be rebuilt when the start moves; an absolute one shows its
// full date and time. Null entries and reminders of neither kind are left out.
QString QVTaskEditWindowController::formatReminderInfos() const
{
    QStringList parts;
    for (const ReminderPtr &reminder : m_replicaTask->reminders()) {
        if (!reminder)
            continue;
        if (reminder->isRelative()) {
            parts << QVDate::timeIntervalToFmtString(-QVDateCalendarSecondsBetween(m_replicaTask->startAt(), reminder->time()));
        } else if (reminder->isAbsolute()) {
            parts << reminder->time().stringWithFormat(QVSettings::getDateFormatYearMonthDayHourMinute());
        }
    }
    return parts.join(QLatin1Char(','));
}

void QVTaskEditWindowController::updateRemindersField()
{
    const QString text = formatReminderInfos();
    m_remindersField->setText(text);
    // A reminder before now, which would never remind (an offset the all-day switch moved to the
    // past midnight), shows in red.
    setTextColor(m_remindersField, ReminderPickerViewController::hasPastReminder(*m_replicaTask, QVDate::now())
                                       ? KWColorRed()
                                       : QApplication::palette(m_remindersField).color(QPalette::Text));
    const int width = QFontMetrics(KWFont::systemFontOfSize(13)).horizontalAdvance(text);
    // A line wider than WideRemindersWidth gets a field 35 high instead of 22; one that fits
    // exactly keeps 22. The width is measured in the 13 point font that buildForm gives the field.
    m_remindersField->resize(m_remindersField->width(), width > WideRemindersWidth ? 35 : 22);
    button(QStringLiteral("clearRemindersButton"))->setVisible(!text.isEmpty());
}

void QVTaskEditWindowController::clearReminders()
{
    m_replicaTask->setReminders({});
    updateRemindersField();
}

void QVTaskEditWindowController::clearRepeat()
{
    m_replicaTask->setLegacyRepeater(nullptr);
    updateRepeatField();
}

void QVTaskEditWindowController::revertRepeat()
{
    // Hands out a fresh copy each time, so later edits of the task's rule cannot change the kept
    // one and the revert can be repeated. If the task had no rule at opening, reverting removes
    // the present one.
    m_replicaTask->setLegacyRepeater(m_repeaterForRevert ? m_repeaterForRevert->copy() : nullptr);
    updateRepeatField();
}

void QVTaskEditWindowController::initializeAssignmentField()
{
    setTokenPlaceholder(m_assignField, QStringLiteral("send_to"));
    m_assignField->setMaxTokensCount(1);
    m_assignField->setMaxCompletionWidth(320);
    m_assignField->setTag(1);
    m_assignField->setDelegate(m_tokenFieldCtrl);
    // A completed or trashed task cannot be sent to anyone, so the field is closed.
    if (m_replicaTask->completed().isValid() || m_replicaTask->trashed().isValid())
        m_assignField->setEnabled(false);
}

void QVTaskEditWindowController::updateTokenPlaceholders()
{
    // A field's name shows only while it holds no token.
    for (KXTokenField *field : {m_projectField, m_contextField, m_tagsField, m_assignField}) {
        // A field without a stored key, such as the hidden context field of a sent task, gives an
        // empty string here and stays blank.
        const QString key = field->property("placeholderKey").toString();
        field->editor()->setPlaceholderText(field->committedTokens().isEmpty() && !key.isEmpty() ? QVLocalizedString(key) : QString());
    }
}

void QVTaskEditWindowController::focusTokenField(KXTokenField *field)
{
    // Ignores fields that are locked or lie in a hidden panel. The clear methods therefore enable
    // their field before they call this.
    if (!field->isVisible() || !field->isEnabled())
        return;
    field->editor()->setFocus();
    // Passed to the token controller like a mouse press, so a row icon does the same as a click
    // into the field.
    m_tokenFieldCtrl->mouseDownInTokenField(field);
}

void QVTaskEditWindowController::clearProject()
{
    // The project leaves the working copy at once and not only at saving, so the box picker and
    // the start row work with a task outside any project.
    m_replicaTask->setProject(nullptr);
    m_projectField->setTokens({});
    // Must come before focusTokenField, which refuses a disabled field.
    m_projectField->setEnabled(true);
    button(QStringLiteral("clearProjectButton"))->hide();
    updateTokenPlaceholders();
    focusTokenField(m_projectField);
    m_hasProject = false;
    getBoxPickerCtrl()->setHasProject(false);
    m_boxPicker->reloadData();
}

void QVTaskEditWindowController::clearContext()
{
    m_replicaTask->setContextId(QString());
    // Clearing the copy as well matters: KXTokenFieldDidChange restores the context from this
    // title when an assignee is removed, and would otherwise bring back what the user cleared.
    m_replicaTask->setContextTitle(QString());
    m_contextField->setTokens({});
    m_contextField->setEnabled(true);
    button(QStringLiteral("clearContextButton"))->hide();
    updateTokenPlaceholders();
    focusTokenField(m_contextField);
}

void QVTaskEditWindowController::clearTags()
{
    // Only the field is emptied. The working copy keeps its tags until saving, when the tokens
    // collected by gatherFields replace them.
    m_tagsField->setTokens({});
    button(QStringLiteral("clearTagsButton"))->hide();
    updateTokenPlaceholders();
    focusTokenField(m_tagsField);
}

void QVTaskEditWindowController::clearAssignment()
{
    button(QStringLiteral("clearAssignmentButton"))->hide();
    m_assignField->setEnabled(true);
    m_assignField->setTokens({});
    // Called by hand so that the context, the start row, the auto-complete box and the Save title
    // follow the emptied field.
    KXTokenFieldDidChange(m_assignField);
}

// Undoes the folding that setTask did for a new task, with the same HiddenBand, so the form
// returns to its full height. It works once; afterwards the button is gone.
void QVTaskEditWindowController::showMoreAttribute()
{
    if (!m_showMoreBtn)
        return;
    moveView(bgView(), HiddenBand, true);
    moveView(m_btnPanel, HiddenBand, false);
    moveWindow(this, HiddenBand);
    m_repeatAndReminderPanel->show();
    m_sendToPanel->show();
    // Deleted later because this runs inside the button's own clicked signal. It is hidden and its
    // pointer cleared right away, so nextFocus already treats the lower rows as open.
    m_showMoreBtn->deleteLater();
    m_showMoreBtn->hide();
    m_showMoreBtn = nullptr;
}

// ---- Pickers ----

void QVTaskEditWindowController::setHighlighted(QPushButton *btn, bool on)
{
    if (btn)
        btn->setChecked(on);
}

// Puts this window's event filter on the manager's popup windows, so that their closing is
// noticed. It has to follow each popup call, since the windows may not exist before. The
// remembered pointer keeps the filter from being installed again on the same window.
void QVTaskEditWindowController::watchPopups()
{
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    for (auto [window, watched] : {std::pair{manager.popupWindow(), &m_watchedPopup},
                                   std::pair{manager.childPopWindow(), &m_watchedChildPopup}}) {
        if (window && *watched != window) {
            window->installEventFilter(this);
            *watched = window;
        }
    }
}

// Settles the row whose picker has just closed, found by comparing the manager's current
// controller with this window's pickers. The date pickers match no branch, and a null controller
// only resets the flag.
void QVTaskEditWindowController::popupDidClose(KWViewController *content)
{
    m_isClickSelectionTable = false;
    if (content && content == m_reminderPicker) {
        // The list saves itself as it hides; show what it wrote.
        m_reminderPicker->save(m_replicaTask);
        updateRemindersField();
        setHighlighted(button(QStringLiteral("reminderButton")), false);
    } else if (content && content == m_boxPicker) {
        setHighlighted(button(QStringLiteral("startAtButton")), false);
    } else if (content && m_repeatModePicker && content == m_repeatModePicker->viewController()) {
        setHighlighted(button(QStringLiteral("repeatBtn")), false);
    } else if (content && m_priorityPicker && content == m_priorityPicker->viewController()) {
        setHighlighted(button(QStringLiteral("priorityButton")), false);
    }
}

bool QVTaskEditWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed here and passed on to the base class below, so the popup still
    // hides as usual.
    if (event->type() == QEvent::Hide && watched == m_watchedPopup) {
        popupDidClose(QVDropWindowManager::sharedInstance().currentViewController());
    } else if (event->type() == QEvent::KeyPress
               && (watched == titleField() || watched == descView() || watched == m_startTimePicker
                   || watched == m_deadLinePicker)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Shift-Tab may arrive as Backtab or as Tab with Shift held; both go backwards, and
            // only a plain Tab goes forwards.
            moveFocus(static_cast<QWidget *>(watched), key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            // Stops the key here. Otherwise the notes would take Tab as a character to insert, and
            // the other controls would follow Qt's own order.
            return true;
        }
    }
    return QVBaseEditWindowController::eventFilter(watched, event);
}

// Creates the picker on first use, so callers that only want to pass on a changed project flag get
// one too. The window owns it and deletes it in the destructor.
QVBoxPickerViewController *QVTaskEditWindowController::getBoxPickerCtrl()
{
    if (!m_boxPicker) {
        m_boxPicker = new QVBoxPickerViewController();
        m_boxPicker->setDelegate(this);
        m_boxPicker->setData(m_replicaTask);
        m_boxPicker->setHasProject(m_hasProject);
    }
    return m_boxPicker;
}

// The part factory may supply no picker, in which case this gives null and is asked again next
// time; callers have to check.
QVPriorityPicker *QVTaskEditWindowController::getPriorityPickerCtrl()
{
    if (!m_priorityPicker) {
        m_priorityPicker = QVTaskEditParts::current().makePriorityPicker();
        if (m_priorityPicker) {
            m_priorityPicker->setDelegate(this);
            if (QWidget *view = m_priorityPicker->viewController()->view())
                view->resize(view->width(), 88);
        }
    }
    return m_priorityPicker.get();
}

void QVTaskEditWindowController::popUpBoxPickerWindow()
{
    QVBoxPickerViewController *picker = getBoxPickerCtrl();
    picker->setHasGoal(m_replicaTask->isInGoal());
    // The task is handed over at each opening, with its goal state, because it may have changed
    // since the picker was last shown.
    picker->setData(m_replicaTask);
    picker->reloadData();
    picker->setOwnerWindowCtrl(this);
    QVDropWindowManager::sharedInstance().popupViewController(picker, m_starttimeField, QVDropWindowManager::AlignLeft, this);
    watchPopups();
}

void QVTaskEditWindowController::popUpPriorityPickerWindow()
{
    QVPriorityPicker *picker = getPriorityPickerCtrl();
    if (!picker)
        return;
    picker->setData(m_replicaTask);
    picker->reloadData();
    QVDropWindowManager::sharedInstance().popupViewController(picker->viewController(), m_priorityField,
                                                              QVDropWindowManager::AlignLeft, this);
    watchPopups();
}

void QVTaskEditWindowController::popUpDeadlinePickerWindow()
{
    QVDateTimePickerViewController *picker = m_deadlinePickerCtrl;
    picker->setKPickerTag(QVDateTimePickerViewController::DeadlineTag);
    // A null date first replaces the minimum left from an earlier opening; the start time then
    // sets a new one only if the task has a start.
    picker->updateMinDate(QVDate());
    if (m_replicaTask->startAt().isValid())
        picker->updateMinDate(m_replicaTask->startAt());
    // Without a deadline the picker opens on a proposed one. This is display only: the task gets a
    // deadline when datetimePickerDidPickDate is called.
    picker->setDate(m_replicaTask->endAt().isValid() ? m_replicaTask->endAt() : QVProposedDates::computeDeadline(*m_replicaTask));
    picker->updateDateTimePickerMode(!m_replicaTask->allday());
    if (QWidget *view = picker->view())
        view->resize(view->width(), picker->heightForMode(!m_replicaTask->allday()));
    KXMoveableWindow *popup = QVDropWindowManager::sharedInstance().popupViewController(picker, m_deadlineField,
                                                                                       QVDropWindowManager::AlignLeft, this);
    if (popup && popup->focusWidget())
        popup->focusWidget()->clearFocus();
    watchPopups();
}

void QVTaskEditWindowController::popUpReminderPickerWindow()
{
    if (!m_reminderPicker) {
        m_reminderPicker = new ReminderPickerViewController();
        m_reminderPicker->setOwnerCtr(this);
    }
    // The task has to be in place before the bindings are set up. What the user chooses is written
    // back when the popup hides, by the save call in popupDidClose.
    m_reminderPicker->setTask(m_replicaTask);
    m_reminderPicker->initBinding();
    QVDropWindowManager::sharedInstance().popupViewController(m_reminderPicker, m_remindersField,
                                                              QVDropWindowManager::AlignLeft, this);
    watchPopups();
}

void QVTaskEditWindowController::popUpRepeaterPickerWindow()
{
    if (!m_repeatModePicker) {
        m_repeatModePicker = QVTaskEditParts::current().makeRepeatPicker();
        // Without a picker from the factory there is nothing to open, and the row simply stays as
        // it is.
        if (!m_repeatModePicker)
            return;
        m_repeatModePicker->setOwnerWindowCtrl(this);
        m_repeatModePicker->setDelegate(this);
    }
    m_repeatModePicker->setTask(m_replicaTask);
    // The picker receives a copy of the rule, so changing it there does not alter the rule on the
    // task by itself.
    LegacyRepeaterPtr rule = m_replicaTask->legacyRepeater() ? m_replicaTask->legacyRepeater()->copy() : nullptr;
    // A task without a rule is offered a daily one with cycle 1 as the starting point.
    if (!rule) {
        rule = std::make_shared<LegacyRepeater>();
        rule->setCycle(1);
        rule->setMode(QVStrRepeaterModeDaily);
    }
    m_repeatModePicker->setRepeater(rule);
    m_repeatModePicker->initRepeatUI();
    QVDropWindowManager::sharedInstance().popupViewController(m_repeatModePicker->viewController(), m_repeatField,
                                                              QVDropWindowManager::AlignLeft, this);
    watchPopups();
    m_repeatModePicker->updateRepeaterSettingsView();
}

// Opens the picker that belongs to a field. A press on the field and a press on its row icon both
// come here, so the conditions for opening are kept in this one place.
void QVTaskEditWindowController::textFieldDidRefuseFirstResponder(KXTextFieldRefuseFirstResponder *field)
{
    // Takes the cursor out of a title, notes or token field before a picker opens. Picker fields
    // are line edits too, but are exempt. With nothing focused the condition is false.
    if (QWidget *focused = focusWidget(); focused == descView() || focused == titleField()
                                          || (qobject_cast<QLineEdit *>(focused) && !qobject_cast<KXTextFieldRefuseFirstResponder *>(focused)))
        focused->clearFocus();
    const bool completed = m_replicaTask->completed().isValid();
    if (field == m_starttimeField) {
        // An assigned task belongs to Waiting, so there is no box to choose.
        if (isSentTask() || !m_assignField->committedTokens().isEmpty())
            return;
        setHighlighted(button(QStringLiteral("startAtButton")), true);
        popUpBoxPickerWindow();
    } else if (field == m_deadlineField) {
        popUpDeadlinePickerWindow();
    } else if (field == m_remindersField) {
        // Completion closes the reminders and the repeat rule, while deadline and priority can
        // still be opened.
        if (completed)
            return;
        setHighlighted(button(QStringLiteral("reminderButton")), true);
        popUpReminderPickerWindow();
    } else if (field == m_repeatField) {
        if (completed || !m_replicaTask->repeatNo().isEmpty())
            return;
        setHighlighted(button(QStringLiteral("repeatBtn")), true);
        popUpRepeaterPickerWindow();
    } else if (field == m_priorityField) {
        setHighlighted(button(QStringLiteral("priorityButton")), true);
        popUpPriorityPickerWindow();
    }
}

// Handles a chosen box in one of two ways. A box that needs a date opens a second popup beside the
// list, and the task stays unchanged until datetimePickerDidPickDate brings the answer. Any other
// box is applied at once and the popup closes.
void QVTaskEditWindowController::boxPickerDidSelectBox(QVBoxPickerViewController *picker, qint32 boxType)
{
    const QVBoxPickAnswer answer = QVBoxPickAnswer::forTask(*m_replicaTask, boxType);
    if (answer.kind == QVBoxPickAnswer::AskForStart) {
        m_isClickSelectionTable = true;
        if (answer.pickerTag == QVDateTimePickerViewController::StartAfterTodayTag) {
            // The proposed start is shown in the picker and in the row, but is not yet on the
            // task.
            const QVDate start = QVProposedDates::computeStartTime(*m_replicaTask);
            m_starttimePickerCtrl->setDate(start);
            m_startTimePicker->setDate(start);
            m_startTimePicker->show();
        } else {
            m_starttimePickerCtrl->setDate(StartTimeValue::timeOfTask(*m_replicaTask, boxType).date());
        }
        m_starttimePickerCtrl->setKPickerTag(answer.pickerTag);
        m_starttimePickerCtrl->updateDateTimePickerMode(answer.dateAndTime);
        QVDropWindowManager::sharedInstance().popupChildViewController(m_starttimePickerCtrl, picker->tableView(), this);
        watchPopups();
        return;
    }
    // Of the boxes applied directly, only Today and Tomorrow carry a start date, so only they show
    // the start picker.
    m_startTimePicker->setVisible(boxType == QVBoxTypeToday || boxType == QVBoxTypeTomorrow);
    QVBoxPickAnswer::applyToTask(*m_replicaTask, boxType);
    updateTimeFields();
    // Hiding the popup raises the Hide event that leads to popupDidClose, which lowers the start
    // icon.
    QVDropWindowManager::sharedInstance().dismissPopupWindow();
}

// Receives the date from both date pickers and decides by the tag set at opening whether it is a
// start or a deadline. An unknown tag changes nothing on the task and only logs a warning.
void QVTaskEditWindowController::datetimePickerDidPickDate(KWViewController *picker, const QVDate &date)
{
    auto *datePicker = qobject_cast<QVDateTimePickerViewController *>(picker);
    const qint64 tag = datePicker ? datePicker->kPickerTag() : 0;
    if (tag == QVDateTimePickerViewController::StartAfterTodayTag || tag == QVDateTimePickerViewController::StartDateTag) {
        m_replicaTask->setStartAt(date);
        m_replicaTask->setAttribute(QVTaskAttributePlan);
        m_replicaTask->adjustAfterMove();
        // Read back from the task and not taken from the argument, since adjustAfterMove runs in
        // between and works on the same task.
        m_startTimePicker->setDate(m_replicaTask->startAt());
        m_startTimePicker->show();
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
    } else if (tag == QVDateTimePickerViewController::DeadlineTag) {
        m_replicaTask->setEndAt(date);
        // A deadline of today or earlier on a task without a start also becomes its start and
        // makes it a planned task. With a deadline of yesterday the start is yesterday too; with
        // one of tomorrow the start stays empty.
        if (m_replicaTask->startAt().isNull() && date.isTodayOrBefore()) {
            m_replicaTask->setStartAt(date);
            m_replicaTask->setAttribute(QVTaskAttributePlan);
        }
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
    } else {
        qWarning("Unknown kPickerTag:%lld", static_cast<long long>(tag));
    }
    if (m_replicaTask->startAt().isValid())
        m_startTimePicker->show();
    updateTimeFields();
}

void QVTaskEditWindowController::priorityPickerDidSelectPriority(QVPriorityPicker *, qint64 priority)
{
    m_replicaTask->setPriority(priority);
    updatePriorityFields();
    QVDropWindowManager::sharedInstance().dismissPopupWindow();
    // Lowered directly, so the icon is down whether or not the popup's closing is reported as
    // well.
    setHighlighted(button(QStringLiteral("priorityButton")), false);
}

// Runs after the repeat picker has finished. The child popup is closed before the one it belongs
// to, then the rows are brought in line with the rule.
void QVTaskEditWindowController::repeatPickerDidEditRepeater(QVRepeatPicker *)
{
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    manager.dismissChildPopupWindow();
    manager.dismissPopupWindow();
    if (m_replicaTask->startAt().isValid()) {
        updateRepeatField();
        return;
    }
    // A repeat rule needs a date to count from, so a task without a start becomes a planned
    // all-day task starting today.
    m_replicaTask->setAttribute(QVTaskAttributePlan);
    m_replicaTask->setStartAt(QVDate::today());
    m_replicaTask->setAllday(true);
    m_alldayCheckbox->setChecked(true);
    setDateControlsShowTime(false);
    m_startTimePicker->show();
    m_deadLinePicker->show();
    // formatDeadline, called in here, hides the deadline picker shown just above again if the task
    // has no deadline.
    updateTimeFields();
}

void QVTaskEditWindowController::datePickerDidClicked(QVClickDateControl *control)
{
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    // While a popup is open, a click on a date control is ignored and does not replace the picker
    // being used.
    if (manager.popupWindow() && manager.popupWindow()->isVisible())
        return;
    if (control == m_deadLinePicker) {
        popUpDeadlinePickerWindow();
        return;
    }
    const bool timed = !m_replicaTask->allday();
    m_starttimePickerCtrl->updateDateTimePickerMode(timed);
    setDateControlsShowTime(timed);
    m_starttimePickerCtrl->setDate(m_replicaTask->startAt());
    // This tag sends the picked date to the start branch of datetimePickerDidPickDate. The same
    // picker also serves the box list with a tag of its own, so it is set anew at each opening.
    m_starttimePickerCtrl->setKPickerTag(QVDateTimePickerViewController::StartDateTag);
    manager.popupViewController(m_starttimePickerCtrl, m_startTimePicker, QVDropWindowManager::AlignLeft, this);
    watchPopups();
}

// ---- Closing ----

QVTaskEditFields QVTaskEditWindowController::gatherFields() const
{
    QVTaskEditFields fields;
    fields.title = titleField()->text();
    // Notes of a received or sent task belong to the exchange with the other person and are kept
    // as stored, so no notes function is supplied for them.
    fields.notesEditable = !isReceivedTask() && !isSentTask();
    if (fields.notesEditable) {
        // The function may outlive this call, so it holds the window through a QPointer. If the
        // window is gone by then, the copy keeps the notes it has.
        QPointer<const QVTaskEditWindowController> self(this);
        fields.notesFromView = [self](Task &copy) {
            if (!self)
                return copy.notes();
            // Without an answer from the notes view the attachments are emptied, so links removed
            // from the text do not stay attached to the task.
            if (const auto attachments = self->getLocalAttachmentsFromNotes())
                copy.setLocalAttachments(*attachments);
            else
                copy.setLocalAttachments({});
            return self->replaceLocalFileOrEmailKeyWordsInNotes();
        };
    }
    fields.projectTokens = m_projectField->tokens();
    fields.contextTokens = m_contextField->tokens();
    fields.tagTokens = m_tagsField->tokens();
    // A token that was not offered by the completion list has no entry in the map and gets an
    // empty e-mail; QVTaskEditSave then looks for an address in the token text.
    for (const QString &token : m_assignField->committedTokens())
        fields.assignees.append({token, m_assigneeEmails.value(token)});
    fields.autoComplete = m_autoCompleteCheckbox->isChecked();
    // Null for a new task, which tells save that there is no earlier state to compare with.
    fields.opened = m_openedTask;
    return fields;
}

// Cuts the form loose from pickers, task observers and token events before the window closes. Both
// save and cancel call it; the pointer and flag tests keep a second call from undoing anything
// twice.
void QVTaskEditWindowController::releasePickers()
{
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    // The popup must be closed while its controller still exists, so this comes before the reset
    // below.
    if (m_repeatModePicker && manager.currentViewController() == m_repeatModePicker->viewController())
        manager.dismissPopupWindow();
    m_repeatModePicker.reset();
    if (m_observing && m_replicaTask)
        m_replicaTask->removeSelfObservers();
    m_observing = false;
    m_tokenFieldCtrl->setDelegate(nullptr);
}

// Saves in a fixed order: refuse a blank title, check that the task still exists, store it, let go
// of the pickers, tell the delegate, and only then close. Each earlier step can end the save
// without the later ones having run.
void QVTaskEditWindowController::save()
{
    if (!m_replicaTask)
        return;
    QString title = titleField()->text();
    // This local title serves only the test for blankness; the text that is stored comes from
    // gatherFields.
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (title.trimmed().isEmpty())
        return;
    if (isEditedTaskGone()) {
        // Nothing to save into: storing the copy would bring the task back.
        QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_task_not_exist));
        cancel();
        return;
    }
    const TaskPtr copy = m_replicaTask;
    // On refusal the window stays open with the pickers and observers still connected, so the user
    // can correct the entry and save again.
    if (!QVTaskEditSave::save(*copy, gatherFields(), this, windowDelegate()))
        return;
    releasePickers();
    // The delegate hears of the task with EditTypeCreated whether it is new or was edited, and
    // only after it has been stored.
    if (QVItemEditorWindowDelegate *delegate = windowDelegate())
        delegate->editorDidEditItem(this, copy, EditTypeCreated);
    QVBaseEditWindowController::save();
}

void QVTaskEditWindowController::cancel()
{
    // Writes nothing to the database. Edits to a stored task were made on the copy and are dropped
    // with it.
    releasePickers();
    QVBaseEditWindowController::cancel();
}
