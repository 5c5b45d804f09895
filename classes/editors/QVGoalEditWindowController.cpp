/*
 * Runs a small form for a goal's title and description, from filling it to writing it back.
 * setGoal leads to loadGoal, which picks the object to work on and remembers its texts as shown;
 * from then on the two text fields hold the user's work, and the goal is not touched until save.
 * save cleans and checks the texts, looks a stored goal up anew, writes the changed fields onto it
 * and hands it to QVBizGoal. Growth of the description passes from textDidChange to
 * moveSubViewsWithDiff, which shifts the window and its panels.
 */
#include "QVGoalEditWindowController.h"

#include "KWColor.h"
#include "KWFont.h"
#include "KWView.h"
#include "QVAlertUtils.h"
#include "QVBizGoal.h"
#include "QVDBGoal.h"
#include "QVDashLine.h"
#include "QVDatabase.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVNotesTextView.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Frames inside the white form, which fills the window as the task window's does, top to
// bottom (y down).
constexpr int NotesSideInset = 10;
constexpr int FormWidth = QVGoalEditWindowController::WindowWidth;
constexpr int TitlePanelHeight = 44;
constexpr int NotesInset = 6;
constexpr int NotePanelHeight = QVGoalEditWindowController::NotesRestHeight + 2 * NotesInset;
// The panels are stacked without gaps, so a changed height has to pass through these sums: title
// from 0 to 44, then the notes, then the buttons.
constexpr int ButtonPanelY = TitlePanelHeight + NotePanelHeight;
constexpr int FormHeight = ButtonPanelY + QVGoalEditWindowController::ButtonPanelHeight;
constexpr int FieldHeight = 24;
} // namespace

QVGoalEditWindowController::QVGoalEditWindowController(QWidget *parent)
    : QVBaseEditWindowController(parent)
{
    setObjectName(QStringLiteral("QVGoalEditWindowController"));
    setWindowTitle(QVLocalizedString(lskey_new_goal));
    // Framed by the window manager as the task and project windows are; the base paints its
    // rounded, translucent background.
    setBackgroundColor(KWColorFromRGBA(0x2A2A2A, 0.96f), 10);
    layoutWindow();
    // This also catches the text that loadGoal puts in, not just what the user types.
    connect(descView(), &QTextEdit::textChanged, this, [this] { textDidChange(); });
    titleField()->installEventFilter(this);
    descView()->installEventFilter(this);
}

void QVGoalEditWindowController::layoutWindow()
{
    KWView *form = bgView();
    form->setGeometry(0, 0, FormWidth, FormHeight);

    m_titlePanel = new QWidget(form);
    m_titlePanel->setObjectName(QStringLiteral("titlePanel"));
    m_titlePanel->setGeometry(0, 0, FormWidth, TitlePanelHeight);
    titleField()->setParent(m_titlePanel);
    titleField()->setFrame(false);
    titleField()->setFont(KWFont::systemFontOfSize(14));
    // With the window 400 wide the field gets 372, which leaves 14 on either side.
    titleField()->setGeometry(14, 10, FormWidth - 28, FieldHeight);
    QPalette palette = titleField()->palette();
    palette.setColor(QPalette::PlaceholderText,
                     QVMacAttributesHelper::editWindowPlaceholderAttribute().foregroundColor.value_or(KWColorGray()));
    titleField()->setPalette(palette);
    titleField()->setPlaceholderText(QVLocalizedString(lskey_new_goal));
    QVDashLine::horizonLineWithFrame(QRect(6, TitlePanelHeight - 1, FormWidth - 12, 1), m_titlePanel);

    m_notePanel = new QWidget(form);
    m_notePanel->setObjectName(QStringLiteral("notePanel"));
    m_notePanel->setGeometry(0, TitlePanelHeight, FormWidth, NotePanelHeight);
    descView()->setParent(m_notePanel);
    descView()->setFrameShape(QFrame::NoFrame);
    descView()->setFont(KWFont::systemFontOfSize(12));
    descView()->setGeometry(NotesSideInset, NotesInset, FormWidth - 2 * NotesSideInset, NotesRestHeight);
    descView()->setPlaceholderText(QVLocalizedString(lskey_description));
    alignNotesWithTitle();

    // The buttons at the foot of the form.
    m_btnPanel = new QWidget(form);
    m_btnPanel->setObjectName(QStringLiteral("btnPanel"));
    m_btnPanel->setGeometry(0, ButtonPanelY, FormWidth, ButtonPanelHeight);
    placeButtons(m_btnPanel);

    resize(WindowWidth, FormHeight);
    setTabOrder(titleField(), descView());
}

void QVGoalEditWindowController::setGoal(const GoalPtr &goal)
{
    // The reference is weak, so goal() turns null once the other holders let go, while
    // m_replicaGoal keeps the edited object alive. A null goal ends loadGoal at its first test and
    // leaves the form as laid out.
    m_goal = goal;
    loadGoal();
}

void QVGoalEditWindowController::loadGoal()
{
    const GoalPtr given = m_goal.lock();
    if (!given)
        return;
    // The uuid decides the whole route: a goal that has one is looked up again here and at Save, a
    // goal without one is worked on directly.
    m_existing = !isBlank(given->uuid());
    if (m_existing) {
        // A stored goal is edited on a fresh copy; one gone already leaves none (Save refuses).
        const std::shared_ptr<QVDatabase> database = QVDatabase::current();
        // Without an open database the lookup gives null, which counts the same as a goal that is
        // gone.
        const GoalPtr stored = database ? database->dbGoal().findById(given->uuid()) : nullptr;
        m_replicaGoal = stored && !stored->deleted().isValid() ? stored : nullptr;
        setWindowTitle(given->title());
        descView()->setFocus(Qt::OtherFocusReason);
    } else {
        m_replicaGoal = given;
        titleField()->setFocus(Qt::OtherFocusReason);
    }
    // Taken from the object being edited, not from the given one, because Save compares against
    // what the user saw. For a goal that is gone both texts are empty.
    m_openedTitle = m_replicaGoal ? m_replicaGoal->title() : QString();
    m_openedNotes = m_replicaGoal ? m_replicaGoal->notes() : QString();
    titleField()->setText(m_openedTitle);
    controlTextDidChange();
    descView()->setPlainText(m_openedNotes);
    descView()->moveCursor(QTextCursor::Start);
    textDidChange();
}

bool QVGoalEditWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Tab goes from the title to the description and back, never out of the form.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab together with Ctrl or Alt is left to the normal handling. With two stops in the
        // circle, forward and backward lead to the same other field and differ only in the focus
        // reason.
        const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool backtab = key->key() == Qt::Key_Backtab;
        if (watched == titleField() && (tab || backtab)) {
            descView()->setFocus(tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        if (watched == descView() && (tab || backtab)) {
            titleField()->setFocus(tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QVBaseEditWindowController::eventFilter(watched, event);
}

// ---- Description area ----

void QVGoalEditWindowController::textDidChange()
{
    // A difference of 0 means the height already fits, and nothing moves. The notes view is
    // adjusted first, then what surrounds it.
    if (const int diff = takeNotesHeightChange()) {
        moveView(descView(), diff, true);
        moveSubViewsWithDiff(diff);
    }
}

void QVGoalEditWindowController::moveSubViewsWithDiff(int diff)
{
    // The same difference goes to the window, the form and the panels, so they stay in step. The
    // form and the notes panel contain the text and are passed true; the button panel lies below
    // it and is passed false.
    moveWindow(this, diff);
    moveView(bgView(), diff, true);
    moveView(m_notePanel, diff, true);
    moveView(m_btnPanel, diff, false);
}

// ---- Saving ----

bool QVGoalEditWindowController::isEditedGoalGone() const
{
    if (!m_existing)
        return false;
    // loadGoal left no copy, so this must be answered before the uuid below is read through the
    // pointer.
    if (!m_replicaGoal)
        return true;
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const GoalPtr stored = database ? database->dbGoal().findById(m_replicaGoal->uuid()) : nullptr;
    return !stored || stored->deleted().isValid();
}

void QVGoalEditWindowController::save()
{
    // A pasted "Run\nfar " becomes "Run far". The checks below measure this cleaned text, not what
    // the field shows.
    const QString title = stringByTrimWhiteSpaceAndNewLine(QString(titleField()->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    const QString notes = stringByTrimWhiteSpaceAndNewLine(descView()->toPlainText());
    // An empty title ends Save quietly, before the test for a goal that is gone.
    if (title.isEmpty())
        return;
    if (isEditedGoalGone()) {
        // Nothing to save into: storing the copy would bring the goal back.
        QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_goal_not_exist));
        cancel();
        return;
    }
    // The size counts UTF-16 units: 255 pass and 256 are refused, and an emoji outside the basic
    // plane counts as two.
    if (title.size() > MaxTitleLength) {
        QVAlertUtils::alertWithMessage(QVStringWithFormat(QVLocalizedString(lskey_alert_msg_goal_fewer_chars_for_title),
                                                          {QVariant(qint64(MaxTitleLength))}));
        return;
    }
    if (notes.size() > MaxDescriptionLength) {
        QVAlertUtils::alertWithMessage(QVStringWithFormat(QVLocalizedString(lskey_alert_msg_goal_fewer_chars_for_description_fmt),
                                                          {QVariant(qint64(MaxDescriptionLength))}));
        return;
    }
    if (m_existing) {
        // What a sync brought in while the window was open (its trash, completion, another
        // computer's title) stays: the fields the user changed are written, and a field Save
        // only trimmed is written trimmed while the stored goal still holds it as opened.
        const std::shared_ptr<QVDatabase> database = QVDatabase::current();
        // From here on the goal as stored now is the one being changed, and the copy from loadGoal
        // is dropped.
        if (GoalPtr stored = database ? database->dbGoal().findById(m_replicaGoal->uuid()) : nullptr)
            m_replicaGoal = std::move(stored);
        const auto written = [](const QString &saved, const QString &opened, const QString &stored) {
            // Say the title was opened as " Run " and left alone, so saved is "Run". If the stored
            // title is still " Run ", the second test writes the trimmed one; if it has become
            // "Swim", neither test holds and "Swim" stays. A title typed anew differs from the
            // trimmed opened one and is written over either.
            return saved != stringByTrimWhiteSpaceAndNewLine(opened) || (saved != stored && stored == opened);
        };
        if (written(title, m_openedTitle, m_replicaGoal->title()))
            m_replicaGoal->setTitle(title);
        if (written(notes, m_openedNotes, m_replicaGoal->notes()))
            m_replicaGoal->setNotes(notes);
    } else {
        m_replicaGoal->setTitle(title);
        m_replicaGoal->setNotes(notes);
    }
    // Read before the goal is stored, because a blank uuid is the sign of a new goal.
    const EditType editType = isBlank(m_replicaGoal->uuid()) ? EditTypeCreated : EditTypeChanged;
    if (!QVBizGoal::sharedInstance().saveWithCheck(m_replicaGoal, this))
        return;
    // The delegate gets the goal after it was stored and before the base class ends the editing.
    if (QVItemEditorWindowDelegate *delegate = windowDelegate())
        delegate->editorDidEditItem(this, m_replicaGoal, editType);
    QVBaseEditWindowController::save();
}
