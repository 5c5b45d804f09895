/*
 * Runs the form for a project: title, notes, start, deadline and one context. loadProject picks
 * the project to work on, m_replicaProject, and keeps a snapshot of a stored one in
 * m_openedProject. Dates and box are written to the replica as soon as they are picked, and
 * updateTimeFields redraws the date band from it; title, notes and context are read from their
 * fields in save. save checks first, then settles the context, merges the edits into the project
 * as stored now, and stores it. Popups go through the shared QVDropWindowManager, and their
 * answers come back through the delegate methods.
 */
#include "QVProjectEditWindowController.h"

#include "Context.h"
#include "KWColor.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWView.h"
#include "QVAlertUtils.h"
#include "QVBizContext.h"
#include "QVDBContext.h"
#include "QVDBProject.h"
#include "QVDashLine.h"
#include "QVDatabase.h"
#include "QVEditedFields.h"
#include "QVDropWindowManager.h"
#include "QVGlobalData.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVNameCompletion.h"
#include "QVNotesTextView.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <nlohmann/json.hpp>

namespace {
// Frames of the bands inside the white form, which fills the window as the task window's does,
// top to bottom (y down).
constexpr int NotesSideInset = 10;
constexpr int FormWidth = QVProjectEditWindowController::WindowWidth;
constexpr int TitlePanelHeight = 44;
constexpr int NotesInset = 6;
constexpr int NotePanelHeight = QVProjectEditWindowController::NotesRestHeight + 2 * NotesInset;
constexpr int TimePanelHeight = 64;
constexpr int AttributePanelHeight = 36;
// The bands are stacked in this order, and the three besides the notes add up to 44 + 64 + 36 =
// 144. A new band has to enter this sum and moveSubViewsWithDiff.
constexpr int ButtonPanelY = TitlePanelHeight + NotePanelHeight + TimePanelHeight + AttributePanelHeight;
constexpr int FormHeight = ButtonPanelY + QVProjectEditWindowController::ButtonPanelHeight;
// The icons start at 12 and are 20 wide, so the fields begin 4 after them.
constexpr int FieldX = 36;
constexpr int FieldHeight = 24;
constexpr int InlineDateWidth = 112;
constexpr int ClearButtonSize = 16;
const QColor boxNameColor = KWColorFromRGB(0x1282CD);

// Makes an indicator rather than a real button: the checked state chooses the picture and is set
// by the focus and popup code. Mouse events pass through it, and it takes no focus.
QToolButton *iconButton(const QString &off, const QString &on, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    QIcon icon;
    icon.addPixmap(KWImage::imageNamed(off, 2.0), QIcon::Normal, QIcon::Off);
    icon.addPixmap(KWImage::imageNamed(on, 2.0), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

// Starts hidden and is shown once there is something to clear. It takes no focus, so a click on it
// does not by itself pull the keyboard away from a field.
QToolButton *clearButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(KWImage::imageNamed(QStringLiteral("btn-editpage-clear"), 2.0)));
    button->setIconSize(QSize(ClearButtonSize - 4, ClearButtonSize - 4));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->hide();
    return button;
}

void placeholderStyle(QLineEdit *field, const QString &key)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText,
                     QVMacAttributesHelper::editWindowPlaceholderAttribute().foregroundColor.value_or(KWColorGray()));
    field->setPalette(palette);
    field->setPlaceholderText(QVLocalizedString(key));
}

void flatField(QLineEdit *field)
{
    field->setFrame(false);
    field->setFont(KWFont::systemFontOfSize(12));
}

// Sets *backward only when it returns true. Shift+Tab counts as backward whether it arrives as
// Backtab or as Tab with Shift; a forward Tab with Ctrl or Alt is not taken.
bool isTabKey(QEvent *event, bool *backward)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
        *backward = true;
        return true;
    }
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        *backward = false;
        return true;
    }
    return false;
}
} // namespace

// ---- Inline date control ----

QVInlineDateEdit::QVInlineDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    // Year, month and day only, the year written in full.
    QString format = locale().dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy". The test is needed because "yyyy" contains "yy" twice and would
    // grow to eight letters.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    setDisplayFormat(format);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setFrame(false);
    setFont(KWFont::systemFontOfSize(12));
    setCalendarPopup(false);
}

void QVInlineDateEdit::mousePressEvent(QMouseEvent *event)
{
    // The date control handles the click first, so the section under the pointer is chosen before
    // the handler may open a popup.
    QDateEdit::mousePressEvent(event);
    if (m_clickHandler)
        m_clickHandler(this);
}

// ---- Making the window ----

QVProjectEditWindowController::QVProjectEditWindowController(QWidget *parent)
    : QVBaseEditWindowController(parent)
{
    setObjectName(QStringLiteral("QVProjectEditWindowController"));
    setWindowTitle(QVLocalizedString(lskey_new_project));
    setBackgroundColor(KWColorFromRGBA(0x2A2A2A, 0.96f), 10);

    m_completionWindow = KXTokenFieldController::newCompletionPanel(this, &m_completionTableView);
    // Must exist before layoutWindow, which hands it to the context field as its delegate.
    m_tokenFieldCtrl = std::make_shared<KXTokenFieldController>(m_completionWindow, m_completionTableView);
    m_tokenFieldCtrl->setDelegate(this);

    layoutWindow();

    m_starttimePickerCtrl = new QVDateTimePickerViewController(QVDateTimePickerViewController::DatesOnly, this);
    m_starttimePickerCtrl->setDelegate(this);
    // The filter watches for this view being hidden, which is how datePickerMenuDidClose gets
    // called. The deadline picker needs no such step and has no filter.
    m_starttimePickerCtrl->view()->installEventFilter(this);
    m_deadlinePickerCtrl = new QVDateTimePickerViewController(QVDateTimePickerViewController::DatesOnly, this);
    m_deadlinePickerCtrl->setDelegate(this);

    m_startTimePicker->setClickHandler([this](QVInlineDateEdit *control) { datePickerDidClicked(control); });
    m_deadLinePicker->setClickHandler([this](QVInlineDateEdit *control) { datePickerDidClicked(control); });
    // dateChanged is also raised when code sets the date, so both handlers check
    // m_settingInlineDates to tell the user's change from the window's own.
    connect(m_startTimePicker, &QDateEdit::dateChanged, this, [this] { startTimeDatePickerDidChange(); });
    connect(m_deadLinePicker, &QDateEdit::dateChanged, this, [this] { deadLinePickerDidChange(); });
    connect(m_clearDeadlineButton, &QToolButton::clicked, this, [this] { cleadDeadline(); });
    connect(m_clearContextButton, &QToolButton::clicked, this, [this] { clearContext(); });
    connect(descView(), &QTextEdit::textChanged, this, [this] { textDidChange(); });
    descView()->installEventFilter(this);
    titleField()->installEventFilter(this);
}

QVProjectEditWindowController::~QVProjectEditWindowController()
{
    // The popups hang on this window and go with it; closed first, the window under them gets
    // the keyboard back. The pickers are children and go too (their holders are QPointers).
    putPopupsAway();
    // The controller is held by a shared pointer, so another holder could keep it past this
    // window; without its delegate it cannot call back into a destroyed one.
    if (m_tokenFieldCtrl)
        m_tokenFieldCtrl->setDelegate(nullptr);
}

void QVProjectEditWindowController::layoutWindow()
{
    KWView *form = bgView();
    form->setGeometry(0, 0, FormWidth, FormHeight);

    // Title band.
    m_titlePanel = new QWidget(form);
    m_titlePanel->setGeometry(0, 0, FormWidth, TitlePanelHeight);
    titleField()->setParent(m_titlePanel);
    titleField()->setFrame(false);
    titleField()->setFont(KWFont::systemFontOfSize(14));
    titleField()->setGeometry(14, 10, FormWidth - 28, FieldHeight);
    placeholderStyle(titleField(), lskey_new_project);

    // Notes band.
    m_notePanel = new QWidget(form);
    m_notePanel->setGeometry(0, TitlePanelHeight, FormWidth, NotePanelHeight);
    descView()->setParent(m_notePanel);
    descView()->setFrameShape(QFrame::NoFrame);
    descView()->setGeometry(NotesSideInset, NotesInset, FormWidth - 2 * NotesSideInset, NotesRestHeight);
    descView()->setPlaceholderText(QVLocalizedString(lskey_description));

    // Dates band: start row, deadline row.
    m_timePanel = new QWidget(form);
    m_timePanel->setGeometry(0, TitlePanelHeight + NotePanelHeight, FormWidth, TimePanelHeight);
    m_startAtButton = iconButton(QStringLiteral("icon-editpage-start-ori"), QStringLiteral("icon-editpage-start-sel"), m_timePanel);
    m_startAtButton->setGeometry(12, 6, 20, 20);
    m_starttimeField = new KXTextFieldRefuseFirstResponder(m_timePanel);
    m_starttimeField->setObjectName(QStringLiteral("starttimeField"));
    flatField(m_starttimeField);
    placeholderStyle(m_starttimeField, lskey_start_time);
    m_starttimeField->setGeometry(FieldX, 4, 150, FieldHeight);
    // Makes the window hear the field's focus events: a refused focus opens the box picker, and
    // the others move the focus along.
    m_starttimeField->setDelegate(this);
    m_startTimePicker = new QVInlineDateEdit(m_timePanel);
    m_startTimePicker->setObjectName(QStringLiteral("startTimePicker"));
    // Laid over the start field at first; updateTimeFields moves it to the right of the box name.
    m_startTimePicker->setGeometry(FieldX, 4, InlineDateWidth, FieldHeight);

    m_deadlineIcon = iconButton(QStringLiteral("icon-editpage-deadline-ori"), QStringLiteral("icon-editpage-deadline-ori"), m_timePanel);
    m_deadlineIcon->setGeometry(12, 36, 20, 20);
    m_deadlineField = new KXTextFieldRefuseFirstResponder(m_timePanel);
    m_deadlineField->setObjectName(QStringLiteral("deadlineField"));
    flatField(m_deadlineField);
    placeholderStyle(m_deadlineField, lskey_deadline);
    m_deadlineField->setGeometry(FieldX, 34, 150, FieldHeight);
    m_deadlineField->setDelegate(this);
    m_deadLinePicker = new QVInlineDateEdit(m_timePanel);
    m_deadLinePicker->setObjectName(QStringLiteral("deadLinePicker"));
    m_deadLinePicker->setGeometry(FieldX, 34, InlineDateWidth, FieldHeight);
    m_clearDeadlineButton = clearButton(m_timePanel);
    // The button sits 6 after the date control: 36 + 112 + 6 = 154.
    m_clearDeadlineButton->setGeometry(FieldX + InlineDateWidth + 6, 38, ClearButtonSize, ClearButtonSize);

    // Context band.
    m_attributePanel = new QWidget(form);
    m_attributePanel->setGeometry(0, TitlePanelHeight + NotePanelHeight + TimePanelHeight, FormWidth, AttributePanelHeight);
    m_contextButton = iconButton(QStringLiteral("icon-editpage-context-ori"), QStringLiteral("icon-editpage-context-sel"), m_attributePanel);
    m_contextButton->setGeometry(12, 8, 20, 20);
    m_contextField = new KXTokenField(m_attributePanel);
    m_contextField->setObjectName(QStringLiteral("contextField"));
    m_contextField->setGeometry(FieldX, 8, FormWidth - FieldX - 40, KXTokenField::FirstRowHeight);
    // A project has one context, so the field takes a single token, and save reads just the first.
    m_contextField->setMaxTokensCount(1);
    m_contextField->setMaxCompletionWidth(180);
    m_contextField->setObserveMouseDownEvent(true);
    m_contextField->setDelegate(m_tokenFieldCtrl);
    flatField(m_contextField->editor());
    placeholderStyle(m_contextField->editor(), lskey_context);
    m_clearContextButton = clearButton(m_attributePanel);
    m_clearContextButton->setGeometry(FormWidth - 30, 10, ClearButtonSize, ClearButtonSize);

    // Dashed lines under the title, notes and dates bands.
    for (QWidget *panel : {m_titlePanel, m_notePanel, m_timePanel}) {
        // The line lies in the panel's last pixel row. When the notes panel changes its height,
        // moveSubViewsWithDiff has to put its line back there.
        QVDashLine *line = QVDashLine::horizonLineWithFrame(QRect(6, panel->height() - 1, FormWidth - 12, 1), panel);
        line->setObjectName(QStringLiteral("dashLine"));
    }

    // Buttons at the foot of the form.
    m_btnPanel = new QWidget(form);
    m_btnPanel->setObjectName(QStringLiteral("btnPanel"));
    m_btnPanel->setGeometry(0, ButtonPanelY, FormWidth, ButtonPanelHeight);
    placeButtons(m_btnPanel);

    resize(WindowWidth, FormHeight);

    // This is the basic order. The event filter and the text field callbacks move the focus
    // themselves where a stop may be hidden or disabled.
    setTabOrder(titleField(), descView());
    setTabOrder(descView(), m_starttimeField);
    setTabOrder(m_starttimeField, m_startTimePicker);
    setTabOrder(m_startTimePicker, m_deadlineField);
    setTabOrder(m_deadlineField, m_deadLinePicker);
    setTabOrder(m_deadLinePicker, m_contextField->editor());
}

// ---- Loading ----

void QVProjectEditWindowController::setProject(const ProjectPtr &project)
{
    // The window holds the given project weakly; what it edits is kept alive by m_replicaProject.
    // A null project leaves the form as laid out.
    m_project = project;
    loadProject();
}

void QVProjectEditWindowController::loadProject()
{
    const ProjectPtr given = m_project.lock();
    if (!given)
        return;
    if (!isBlank(given->uuid())) {
        // A stored project is edited on a fresh copy; one gone already is copied from the given
        // object (Save then says it is gone), never edited in place.
        const std::shared_ptr<QVDatabase> database = QVDatabase::current();
        // A project marked deleted is still loaded here if the lookup returns it; the deletion
        // date is examined by isEditedProjectGone at Save.
        m_replicaProject = database ? database->dbProject().findById(given->uuid()) : nullptr;
        // A separate object, because the replica changes with each picked date, while the
        // comparison at Save needs the values as opened.
        if (m_replicaProject)
            m_openedProject = std::make_shared<Project>(*m_replicaProject);
        if (!m_replicaProject) {
            // This copy keeps the uuid from the dictionary, and m_openedProject stays null. The
            // lookup at Save then decides whether the project exists.
            m_replicaProject = std::make_shared<Project>();
            m_replicaProject->initWithDictionay(given->toDictionary());
        }
        setWindowTitle(given->title());
        descView()->setFocus(Qt::OtherFocusReason);
    } else {
        // A new project is the caller's own object, so a picked date shows up in it at once,
        // before Save.
        m_replicaProject = given;
        titleField()->setFocus(Qt::OtherFocusReason);
    }
    const Project &project = *m_replicaProject;

    titleField()->setText(project.title());
    controlTextDidChange();
    showNotes(project.notes(), project.localAttachments());
    descView()->moveCursor(QTextCursor::Start);
    // Called outright so that the height fits the loaded notes whether or not loading them raised
    // textChanged.
    textDidChange();

    const bool hasStart = project.startAt().isValid();
    // This has to come before updateTimeFields, which then shows or hides the deadline control by
    // the deadline itself but leaves the visibility of the start control alone.
    m_startTimePicker->setVisible(hasStart);
    m_deadLinePicker->setVisible(hasStart);
    updateTimeFields();

    if (!project.contextTitle().isEmpty()) {
        m_contextField->setTokens({project.contextTitle()});
        // A filled context field is locked, and the clear button is the way to open it again.
        // KXTokenFieldDidEndEditing brings about the same state after typing.
        m_contextField->setEnabled(false);
        m_clearContextButton->show();
    }
    updateContextPlaceholder();
}

// ---- Date fields ----

void QVProjectEditWindowController::setInlineDate(QVInlineDateEdit *control, const QVDate &date)
{
    // With no valid date the control keeps what it shows; hiding it is up to the caller.
    if (!date.isValid())
        return;
    // setDate raises dateChanged, which would otherwise come back as a change by the user and
    // rewrite the start and status. The flag is lowered outright, so a caller that still needs it
    // must raise it again.
    m_settingInlineDates = true;
    control->setDate(date.toDateTime().date());
    m_settingInlineDates = false;
}

// Redraws the date band from the replica, so it has to follow a change of start, status or
// deadline made there. It writes nothing to the project.
void QVProjectEditWindowController::updateTimeFields()
{
    if (!m_replicaProject)
        return;
    Project &project = *m_replicaProject;
    const QVBoxType box = QVBizProject::getProjectBoxType(m_replicaProject);
    if (box != QVBoxTypeSomeday) {
        const QString name = QVLocalizedString(boxTypeEnumToStr(box));
        m_starttimeField->setText(name);
        QPalette palette = m_starttimeField->palette();
        palette.setColor(QPalette::Text, boxNameColor);
        m_starttimeField->setPalette(palette);
        m_startTimeForBinding = project.startAt();
        setInlineDate(m_startTimePicker, project.startAt());
        // Raised again because setInlineDate has lowered it: a new minimum can push the shown
        // deadline forward and raise dateChanged. With the control at the 3rd and a start on the
        // 10th, it jumps to the 10th without touching the project.
        m_settingInlineDates = true;
        if (project.startAt().isValid())
            m_deadLinePicker->setMinimumDate(project.startAt().toDateTime().date());
        else
            m_deadLinePicker->clearMinimumDate();
        m_settingInlineDates = false;
        const int textWidth = m_starttimeField->fontMetrics().horizontalAdvance(name);
        // The date follows the box name, whose width depends on the language. A name 40 wide puts
        // it at 36 + 40 + StartTextGap.
        m_startTimePicker->move(m_starttimeField->x() + textWidth + StartTextGap, m_startTimePicker->y());
    }
    if (project.endAt().isValid()) {
        // A single blank stands for "there is a deadline": it hides the placeholder behind the
        // date control and makes the test for the clear button below come out true.
        m_deadlineField->setText(QStringLiteral(" "));
        m_deadLineForBinding = project.endAt();
        setInlineDate(m_deadLinePicker, project.endAt());
        m_deadLinePicker->show();
    } else {
        m_deadlineField->clear();
        m_deadLinePicker->hide();
    }
    m_clearDeadlineButton->setVisible(!m_deadlineField->text().isEmpty());
}

void QVProjectEditWindowController::cleadDeadline()
{
    if (!m_replicaProject)
        return;
    // An empty date means no deadline. The start and the status stay as they are.
    m_replicaProject->setEndAt(QVDate());
    updateTimeFields();
}

// A start picked or typed: the project is active once its start has come, else it waits.
void QVProjectEditWindowController::setStartFromPick(const QVDate &date)
{
    // The callers have checked the replica for null before coming here.
    Project &project = *m_replicaProject;
    project.setStartAt(date);
    // A start today or earlier makes the project active; a start tomorrow makes it inactive.
    project.setStatus(date.isTodayOrBefore() ? QVProjectStatusActive : QVProjectStatusInactive);
    project.adjustAfterMove();
    // Read back from the project instead of using date, since adjustAfterMove has run in between.
    m_startTimeForBinding = project.startAt();
}

void QVProjectEditWindowController::startTimeDatePickerDidChange()
{
    // Leaves at once when the window itself is setting the date, as setInlineDate does.
    if (m_settingInlineDates || !m_replicaProject)
        return;
    const QDate day = m_startTimePicker->date();
    m_startTimeForBinding = QVDate::dateInitWithYear(day.year(), day.month(), day.day());
    // The same rule as a start picked in the date picker: the status follows the day.
    setStartFromPick(m_startTimeForBinding);
    // The new day can put the project into another box, so the name, the position of the date and
    // the earliest deadline are worked out again.
    updateTimeFields();
}

void QVProjectEditWindowController::deadLinePickerDidChange()
{
    if (m_settingInlineDates || !m_replicaProject)
        return;
    const QDate day = m_deadLinePicker->date();
    m_deadLineForBinding = QVDate::dateInitWithYear(day.year(), day.month(), day.day());
    // Only the deadline is written. The control already shows the day, so the band is not redrawn.
    m_replicaProject->setEndAt(m_deadLineForBinding);
}

// ---- Pickers ----

QVDate QVProjectEditWindowController::proposedScheduledStart(const Project &project, bool tomorrowHidden)
{
    // With today the 10th and Tomorrow shown, the proposal is the 12th; with Tomorrow hidden it is
    // the 11th. A start on the 15th is later than either and is kept.
    const QVDate proposed = tomorrowHidden ? QVDate::tomorrow() : QVDate::afterTomorrow();
    return QVDate::isAfter(project.startAt(), proposed) ? project.startAt() : proposed;
}

void QVProjectEditWindowController::popUpBoxPicker()
{
    if (!m_replicaProject)
        return;
    if (descView()->hasFocus())
        descView()->clearFocus();
    // Made at the first use and kept for later ones. The filter on its view is what reports the
    // closing to boxPickerDidHide.
    if (!m_boxPicker) {
        m_boxPicker = new QVBoxPickerViewController(this);
        m_boxPicker->setDelegate(this);
        m_boxPicker->setOwnerWindowCtrl(this);
        m_boxPicker->view()->installEventFilter(this);
    }
    // The picker gets the project before it reloads, so the list is built from the current
    // replica.
    m_boxPicker->setData(m_replicaProject);
    m_boxPicker->reloadData();
    m_dateMenuOpen = false;
    QVDropWindowManager::sharedInstance().popupViewController(m_boxPicker, m_starttimeField, QVDropWindowManager::AlignLeft);
    m_startAtButton->setChecked(true);
}

// Opens the one start picker in either of two roles: beside the box list to schedule a project, or
// under the inline date to change a start. As the picker is reused, tag, minimum and mode are set
// afresh at each opening.
void QVProjectEditWindowController::showStartPicker(qint64 tag, QWidget *target, bool besideBoxPicker)
{
    QVDateTimePickerViewController *picker = m_starttimePickerCtrl;
    if (!picker || !m_replicaProject)
        return;
    picker->setKPickerTag(tag);
    picker->updateMinDate(QVDate());
    picker->updateDateTimePickerMode(false);
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    if (besideBoxPicker) {
        picker->setDate(proposedScheduledStart(*m_replicaProject, QVGlobalData::sharedInstance().isTomorrowHidden()));
        // The date menu beside the box list, which stays open behind it.
        if (manager.popupChildViewController(picker, target))
            m_dateMenuOpen = true;
    } else {
        picker->setDate(m_replicaProject->startAt());
        manager.popupViewController(picker, target, QVDropWindowManager::AlignLeft);
    }
}

void QVProjectEditWindowController::popUpDeadlinePicker()
{
    QVDateTimePickerViewController *picker = m_deadlinePickerCtrl;
    if (!picker || !m_replicaProject)
        return;
    picker->setKPickerTag(QVDateTimePickerViewController::DeadlineTag);
    // The picker may still carry the minimum of an earlier opening, so that is reset before a
    // valid start sets a new one.
    picker->updateMinDate(QVDate());
    if (m_replicaProject->startAt().isValid())
        picker->updateMinDate(m_replicaProject->startAt());
    // Without a deadline the picker opens on today; the project gets a deadline only when a day is
    // picked.
    picker->setDate(m_replicaProject->endAt().isValid() ? m_replicaProject->endAt() : QVDate::today());
    picker->updateDateTimePickerMode(false);
    QVDropWindowManager::sharedInstance().popupViewController(picker, m_deadlineField, QVDropWindowManager::AlignLeft);
}

void QVProjectEditWindowController::boxPickerDidSelectBox(QVBoxPickerViewController *picker, qint32 boxType)
{
    if (!m_replicaProject)
        return;
    const QVBoxPickAnswer answer = QVBoxPickAnswer::forProject(boxType);
    // Some boxes need a day before they mean anything. For those the project stays unchanged until
    // datetimePickerDidPickDate brings the day.
    if (answer.kind == QVBoxPickAnswer::AskForStart) {
        showStartPicker(answer.pickerTag, picker ? picker->view() : nullptr, true);
        return;
    }
    // Today and Tomorrow each stand for a definite day, so the inline date is shown for them and
    // hidden for the other boxes handled here.
    m_startTimePicker->setVisible(boxType == QVBoxTypeToday || boxType == QVBoxTypeTomorrow);
    // Must come before updateTimeFields, which works the box out from the project and not from
    // boxType.
    QVBoxPickAnswer::applyToProject(*m_replicaProject, boxType);
    updateTimeFields();
    QVDropWindowManager::sharedInstance().dismissPopupWindow();
}

void QVProjectEditWindowController::datetimePickerDidPickDate(KWViewController *picker, const QVDate &date)
{
    auto *datePicker = qobject_cast<QVDateTimePickerViewController *>(picker);
    if (!datePicker || !m_replicaProject)
        return;
    // Both pickers report here, and the tag set at opening tells what the day is for.
    const qint64 tag = datePicker->kPickerTag();
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    if (tag == QVDateTimePickerViewController::StartAfterTodayTag || tag == QVDateTimePickerViewController::StartDateTag) {
        setStartFromPick(date);
        m_startTimePicker->show();
        manager.dismissPopupWindow();
    } else if (tag == QVDateTimePickerViewController::DeadlineTag) {
        m_replicaProject->setEndAt(date);
        // A deadline that is today or past pulls a project without a start into the present. With
        // today the 10th, a deadline on the 10th also becomes the start and makes the project
        // active; one on the 12th leaves the start empty.
        if (m_replicaProject->startAt().isNull() && date.isTodayOrBefore()) {
            m_replicaProject->setStartAt(date);
            m_replicaProject->setStatus(QVProjectStatusActive);
        }
        manager.dismissPopupWindow();
    } else {
        // With an unknown tag nothing is written and the popup stays open.
        QVLogError(QStringLiteral("Unknown kPickerTag:%1").arg(tag));
    }
    updateTimeFields();
}

void QVProjectEditWindowController::datePickerDidClicked(QVInlineDateEdit *control)
{
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    // While a popup is visible the click is left to the date control, so it does not open another
    // one over it.
    if (manager.popupWindow() && manager.popupWindow()->isVisible())
        return;
    if (control == m_deadLinePicker)
        popUpDeadlinePicker();
    else if (control == m_startTimePicker)
        showStartPicker(QVDateTimePickerViewController::StartDateTag, control, false);
}

void QVProjectEditWindowController::boxPickerDidHide()
{
    // The icon stays lit if the start field still has the focus after the list has closed.
    m_startAtButton->setChecked(m_starttimeField->hasFocus());
}

void QVProjectEditWindowController::datePickerMenuDidClose()
{
    // The same picker also opens alone under the inline date. Then the flag is false, and there is
    // no box list behind it to tidy.
    if (!m_dateMenuOpen)
        return;
    m_dateMenuOpen = false;
    if (m_boxPicker && m_boxPicker->tableView())
        m_boxPicker->tableView()->clearSelection();
}

void QVProjectEditWindowController::putPopupsAway()
{
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    KWViewController *shown = manager.currentViewController();
    // The manager is shared, so a popup that belongs to someone else is left open. A box picker
    // not yet made is null and cannot match, as shown is tested first.
    if (shown && (shown == m_boxPicker || shown == m_starttimePickerCtrl || shown == m_deadlinePickerCtrl))
        manager.dismissPopupWindow();
    if (m_tokenFieldCtrl)
        m_tokenFieldCtrl->removeCompletionsFrom(m_contextField);
}

// ---- Context field ----

QStringList QVProjectEditWindowController::KXTokenFieldCompletionsOnClick(KXTokenField *field)
{
    if (field != m_contextField)
        return {};
    m_contextButton->setChecked(true);
    // A click has no typed text to match, so the full list of contexts is offered, less the one
    // already committed.
    return QVNameCompletion::unchosen(QVGlobalData::sharedInstance().contextsName(), field->committedTokens());
}

QStringList QVProjectEditWindowController::KXTokenFieldCompletionsForSubstring(KXTokenField *field, const QString &substring,
                                                                               qint64 tokenIndex, qint64 *selectedIndex)
{
    Q_UNUSED(tokenIndex);
    if (field != m_contextField)
        return {};
    // The text being typed is not a committed token, so it does not remove its own match from the
    // list.
    return QVNameCompletion::matches(QVGlobalData::sharedInstance().contextsName(), substring, selectedIndex,
                                     field->committedTokens());
}

void QVProjectEditWindowController::updateContextPlaceholder()
{
    m_contextField->editor()->setPlaceholderText(
        m_contextField->committedTokens().isEmpty() ? QVLocalizedString(lskey_context) : QString());
}

void QVProjectEditWindowController::KXTokenFieldDidChange(KXTokenField *field)
{
    if (field == m_contextField)
        updateContextPlaceholder();
}

void QVProjectEditWindowController::KXTokenFieldDidEndEditing(KXTokenField *field)
{
    m_contextButton->setChecked(false);
    updateContextPlaceholder();
    // An editing that ended without a token leaves the field open for another try.
    if (field == m_contextField && field->countOfTokens() > 0) {
        field->setEnabled(false);
        m_clearContextButton->show();
    }
}

void QVProjectEditWindowController::tokenFieldDidBecomeFirstResponder(KXTokenField *field)
{
    if (field == m_contextField)
        m_contextButton->setChecked(true);
}

bool QVProjectEditWindowController::tokenFieldDidResignFirstResponder(KXTokenField *field)
{
    if (field != m_contextField)
        return false;
    // The context is the last stop, so Tab starts the round again at the title.
    titleField()->setFocus(Qt::TabFocusReason);
    return true;
}

bool QVProjectEditWindowController::tokenFieldDidPassToLastResponder(KXTokenField *field)
{
    if (field != m_contextField)
        return false;
    m_deadlineField->setFocus(Qt::BacktabFocusReason);
    return true;
}

// Empties the context in both the project and the field, then reopens the field as though it had
// just been clicked.
void QVProjectEditWindowController::clearContext()
{
    if (m_replicaProject) {
        // Name and id go together, so that neither is left pointing to the old context.
        m_replicaProject->setContextTitle(QString());
        m_replicaProject->setContextId(QString());
    }
    m_contextField->setTokens({});
    updateContextPlaceholder();
    // Has to come before setFocus below, since a disabled widget does not take the focus.
    m_contextField->setEnabled(true);
    m_clearContextButton->hide();
    m_contextField->editor()->setFocus(Qt::OtherFocusReason);
    // Offers the list of contexts right away, so no second click is needed after clearing.
    m_tokenFieldCtrl->mouseDownInTokenField(m_contextField);
}

// ---- Picker fields and the focus order ----

void QVProjectEditWindowController::textFieldDidBecomeFirstResponder(KXTextFieldRefuseFirstResponder *field)
{
    if (field == m_starttimeField)
        m_startAtButton->setChecked(true);
}

void QVProjectEditWindowController::textFieldDidRefuseFirstResponder(KXTextFieldRefuseFirstResponder *field)
{
    // A click in either field is answered with its picker, since neither text is typed by hand.
    if (field == m_starttimeField)
        popUpBoxPicker();
    else if (field == m_deadlineField)
        popUpDeadlinePicker();
}

void QVProjectEditWindowController::textFieldWillResignFirstResponder(KXTextFieldRefuseFirstResponder *field)
{
    if (descView()->hasFocus())
        descView()->clearFocus();
    if (field == m_starttimeField) {
        m_startAtButton->setChecked(false);
        focusAfterStartField();
    } else if (field == m_deadlineField) {
        // A locked context field cannot take the focus, so Tab passes over it to the title.
        if (m_contextField->isEnabled())
            m_contextField->editor()->setFocus(Qt::TabFocusReason);
        else
            titleField()->setFocus(Qt::TabFocusReason);
    }
}

void QVProjectEditWindowController::focusAfterStartField()
{
    // The inline date is a stop only while it is shown; otherwise Tab goes straight on to the
    // deadline.
    if (m_startTimePicker->isVisible())
        m_startTimePicker->setFocus(Qt::TabFocusReason);
    else
        m_deadlineField->setFocus(Qt::TabFocusReason);
}

void QVProjectEditWindowController::textFieldDidPassToLastResponder(KXTextFieldRefuseFirstResponder *field)
{
    if (field == m_starttimeField) {
        m_startAtButton->setChecked(false);
        descView()->setFocus(Qt::BacktabFocusReason);
    } else if (field == m_deadlineField) {
        m_starttimeField->setFocus(Qt::BacktabFocusReason);
    }
}

void QVProjectEditWindowController::textFieldDidResignFirstResponder(KXTextFieldRefuseFirstResponder *field)
{
    // Opening the box list takes the focus from the field, but the icon has to stay lit meanwhile.
    // boxPickerDidHide settles it when the list closes.
    if (field == m_starttimeField && !(m_boxPicker && m_boxPicker->view()->isVisible()))
        m_startAtButton->setChecked(false);
}

bool QVProjectEditWindowController::eventFilter(QObject *watched, QEvent *event)
{
    bool backward = false;
    // Takes Tab here so that it moves the focus instead of being typed into the notes.
    if (watched == descView() && isTabKey(event, &backward)) {
        if (backward)
            titleField()->setFocus(Qt::BacktabFocusReason);
        else
            m_starttimeField->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Only the forward direction is handled; a backward Tab from the title goes on to the base
    // class.
    if (watched == titleField() && isTabKey(event, &backward) && !backward) {
        descView()->setFocus(Qt::TabFocusReason);
        return true;
    }
    // The popups are followed by their views being hidden, which covers each way of closing them.
    // The event is not consumed and still reaches the base class.
    if (event->type() == QEvent::Hide) {
        if (m_boxPicker && watched == m_boxPicker->view())
            boxPickerDidHide();
        else if (m_starttimePickerCtrl && watched == m_starttimePickerCtrl->view())
            datePickerMenuDidClose();
    }
    return QVBaseEditWindowController::eventFilter(watched, event);
}

bool QVProjectEditWindowController::returnSaves(const QWidget *field) const
{
    // Adds the two inline date controls to the fields in which Return saves.
    return QVBaseEditWindowController::returnSaves(field)
        || (field && (field == m_startTimePicker || field == m_deadLinePicker));
}

// ---- Notes area ----

void QVProjectEditWindowController::textDidChange()
{
    // Runs on each change of the notes, and moves something only when the needed height differs
    // from the present one.
    if (const int diff = takeNotesHeightChange()) {
        moveView(descView(), diff, true);
        moveSubViewsWithDiff(diff);
    }
}

void QVProjectEditWindowController::moveSubViewsWithDiff(int diff)
{
    // The window, the form and the notes panel grow by the difference, while the three bands below
    // the notes are passed false and make room. A band left out here would be overlapped by longer
    // notes.
    moveWindow(this, diff);
    moveView(bgView(), diff, true);
    moveView(m_notePanel, diff, true);
    moveView(m_timePanel, diff, false);
    moveView(m_attributePanel, diff, false);
    moveView(m_btnPanel, diff, false);
    // The notes band's dashed line stays at its bottom.
    for (QObject *child : m_notePanel->children()) {
        // Comes after the panel got its new height, which the position is worked out from.
        if (auto *line = qobject_cast<QVDashLine *>(child))
            line->move(line->x(), m_notePanel->height() - 1);
    }
}

// ---- Saving ----

namespace {

// The fields the project window edits; the start, deadline and status (the box) hang together.
const std::vector<QVEditedFieldGroup<Project>> &editedProjectFields()
{
    // Pairs dictionary keys with the code that carries those values over. Values that make sense
    // only together share a group: notes with their attachments, the context's id with its name,
    // the start with its status. A field newly editable in this window needs an entry here, or
    // Save will not carry it onto a stored project.
    static const std::vector<QVEditedFieldGroup<Project>> fields = {
        {{"name"}, [](const Project &from, Project &onto) { onto.setTitle(from.title()); }},
        {{"notes", "local_attachments"},
         [](const Project &from, Project &onto) {
             onto.setNotes(from.notes());
             onto.setLocalAttachments(from.localAttachments());
         }},
        {{"context"},
         [](const Project &from, Project &onto) {
             onto.setContextId(from.contextId());
             onto.setContextTitle(from.contextTitle());
         }},
        // A start picked sets the status; the deadline goes on its own.
        {{"status", "start_at"},
         [](const Project &from, Project &onto) {
             onto.setStartAt(from.startAt());
             onto.setStatus(from.status());
         }},
        {{"end_at"}, [](const Project &from, Project &onto) { onto.setEndAt(from.endAt()); }},
    };
    return fields;
}

} // namespace

// Brings together three states of the project: as opened, as edited here and as stored now.
// m_openedProject must not be null, which save checks. If a sync has renamed the project while the
// user changed just the deadline, the stored name stays and the deadline is carried over.
void QVProjectEditWindowController::takeChangesOntoStored()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const ProjectPtr stored = database ? database->dbProject().findById(m_replicaProject->uuid()) : nullptr;
    if (!stored)
        return;
    QVApplyEditedFields(editedProjectFields(), m_openedProject->toDictionary(), m_replicaProject->toDictionary(),
                        stored->toDictionary(), *m_replicaProject, *stored);
    // The merged object takes the replica's place, and this is what gets stored.
    m_replicaProject = stored;
    // The snapshot moves along too. If storing is refused and the user saves again, the next
    // comparison starts from this merged state.
    m_openedProject = std::make_shared<Project>(*stored);
}

bool QVProjectEditWindowController::isEditedProjectGone() const
{
    // A project without a uuid has not been stored yet, so it cannot have gone.
    if (!m_replicaProject || isBlank(m_replicaProject->uuid()))
        return false;
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    // Without a database there is nothing to save into, so the project is treated as gone.
    if (!database)
        return true;
    const ProjectPtr stored = database->dbProject().findById(m_replicaProject->uuid());
    return !stored || stored->deleted().isValid();
}

bool QVProjectEditWindowController::checkBeforeStoring(const QString &title, const QString &contextName,
                                                       QVBizProject::Namesake *answer)
{
    // The length counts UTF-16 units of the trimmed title. If either length is refused, *answer
    // keeps the value the caller gave it.
    if (title.size() > MaxTitleLength) {
        QVAlertUtils::alertWithMessage(QVStringWithFormat(QVLocalizedString(lskey_limits_project_name_max_length_formatter),
                                                          {QVariant(qint64(MaxTitleLength))}));
        return false;
    }
    if (contextName.size() > MaxContextLength) {
        QVAlertUtils::alertWithMessage(QVStringWithFormat(QVLocalizedString(lskey_limits_context_name_max_length_formatter),
                                                          {QVariant(qint64(MaxContextLength))}));
        return false;
    }
    // The namesake question comes before a context is made, so a refusal leaves nothing behind.
    *answer = QVBizProject::sharedInstance().checkNamesake(m_replicaProject);
    return *answer != QVBizProject::Namesake::Refused;
}

void QVProjectEditWindowController::save()
{
    if (!m_replicaProject)
        return;
    // A title pasted as " Plan\nB " is saved as "Plan B".
    const QString title = stringByTrimWhiteSpaceAndNewLine(QString(titleField()->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (title.isEmpty())
        return;
    if (isEditedProjectGone()) {
        QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_project_not_exist));
        // cancel also closes the popups, so this way out leaves none open.
        cancel();
        return;
    }
    const QStringList tokens = m_contextField->tokens();
    const QString contextName = tokens.isEmpty() ? QString() : stringByTrimWhiteSpaceAndNewLine(tokens.first());

    Project &project = *m_replicaProject;
    // Kept so that a refused check can put the old title back, and the replica does not hold a
    // name that was turned down.
    const QString previousTitle = project.title();
    if (title != project.title())
        project.setTitle(title);
    QVBizProject::Namesake namesake = QVBizProject::Namesake::None;
    if (!checkBeforeStoring(title, contextName, &namesake)) {
        project.setTitle(previousTitle);
        return;
    }

    // If no attachments are found the list becomes empty, so one removed from the notes also
    // leaves the project.
    project.setLocalAttachments(getLocalAttachmentsFromNotes().value_or(QList<TaskLocalAttachmentPtr>()));
    project.setNotes(stringByTrimWhiteSpaceAndNewLine(replaceLocalFileOrEmailKeyWordsInNotes()));

    // A context name the field showed from the start is the project's own, however that context
    // has fared since (renamed, deleted by another computer): it is left as it is.
    const bool contextAsOpened = m_openedProject
        && contextName == stringByTrimWhiteSpaceAndNewLine(m_openedProject->contextId().isEmpty() ? QString()
                                                                                                  : m_openedProject->contextTitle());
    // Nothing is done here on purpose. A project opened with "Home" and its id keeps both, even if
    // no context of that name exists any more. If the opened project had a name but no id, its
    // name counts as empty, so "Home" is looked up below.
    if (contextAsOpened) {
    } else if (contextName.isEmpty()) {
        project.setContextId(QString());
        project.setContextTitle(QString());
    } else {
        const std::shared_ptr<QVDatabase> database = QVDatabase::current();
        // A context of the same name is used again; a new one is made only if the lookup finds
        // none.
        QString contextId = database ? database->dbContext().findIdByName(contextName) : QString();
        if (contextId.isEmpty()) {
            auto context = std::make_shared<Context>();
            context->setTitle(contextName);
            // The uuid is taken after the context was saved, and the delegate hears of the new
            // context before it hears of the project.
            if (QVBizContext::sharedInstance().saveContext(context)) {
                contextId = context->uuid();
                if (QVItemEditorWindowDelegate *delegate = windowDelegate())
                    delegate->editorDidEditItem(this, context, EditTypeCreated);
            }
        }
        // If the context could not be saved there is no id, and the project keeps the context it
        // had.
        if (!contextId.isEmpty()) {
            project.setContextId(contextId);
            project.setContextTitle(contextName);
        }
    }

    if (m_openedProject)
        takeChangesOntoStored();
    // Worked out before storing, while a blank uuid still marks a new project.
    const EditType editType = isBlank(m_replicaProject->uuid()) ? EditTypeCreated : EditTypeChanged;
    // A refusal returns before anything is taken down, so the window stays usable with its popups
    // and its delegate in place. The namesake answer is passed on from the earlier check.
    if (!QVBizProject::sharedInstance().saveWithCheck(m_replicaProject, namesake, nullptr))
        return;
    // Detached before the popups close, so that ending the completion does not call back into the
    // context field's handlers.
    m_tokenFieldCtrl->setDelegate(nullptr);
    putPopupsAway();
    // The delegate is given the project as merged and stored, before the base class ends the
    // editing.
    if (QVItemEditorWindowDelegate *delegate = windowDelegate())
        delegate->editorDidEditItem(this, m_replicaProject, editType);
    QVBaseEditWindowController::save();
}

void QVProjectEditWindowController::cancel()
{
    // The same order as in save: first the callbacks are cut, then the popups go, then the base
    // class finishes.
    m_tokenFieldCtrl->setDelegate(nullptr);
    putPopupsAway();
    QVBaseEditWindowController::cancel();
}
