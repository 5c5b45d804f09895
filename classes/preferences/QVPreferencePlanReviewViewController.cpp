/*
 * Shows the account's prompt switches and times and writes back only what differs. A click goes
 * into one of three optionals and on to the grid; refresh lays those optionals over the account's
 * values, and saveSettings compares them with the account, stores the differences and empties
 * them. The grid keeps its own picked times, which saveSettings asks for separately. Each refresh
 * or click ends in refreshStates and layoutPane, which set the dependent states and fit the pane
 * to its grid.
 */
#include "QVPreferencePlanReviewViewController.h"

#include "GXPrefsWindowController.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVOperation.h"
#include "QVPlanReviewSettingsView.h"
#include "QVStyledLabel.h"
#include "QVUserAccount.h"

#include <QCheckBox>
#include <QEvent>

namespace {

constexpr int sideMargin = 30;
constexpr int topMargin = 24;
constexpr int boxGap = 8;

KWTextAttributes leftStyle(bool grey)
{
    KWTextAttributes style = QVMacAttributesHelper::preferencesAlignLeftAttribute();
    if (grey)
        style.foregroundColor = QColor(0x88, 0x88, 0x88);
    return style;
}

// The style must carry a colour, as it is dereferenced without a check. Both palette roles get it,
// so it holds whichever one the widget style paints the text with. The final size is needed at
// once, because the constructor stacks the boxes by their geometry.
QCheckBox *makeBox(QWidget *pane, const char *key, const char *name)
{
    auto *box = new QCheckBox(QVLocalizedString(key), pane);
    box->setObjectName(QString::fromLatin1(name));
    const KWTextAttributes style = leftStyle(false);
    box->setFont(style.fontOr(box->font()));
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, *style.foregroundColor);
    palette.setColor(QPalette::ButtonText, *style.foregroundColor);
    box->setPalette(palette);
    box->adjustSize();
    return box;
}

} // namespace

QVPreferencePlanReviewViewController::QVPreferencePlanReviewViewController()
{
    // A default that setPromptsChangedHandler can replace; an empty handler is allowed, as
    // saveSettings tests it before the call.
    m_promptsChanged = [] { QVUserAccount::announceSettingsChanged(); };
    QWidget *pane = view();
    pane->setObjectName(QStringLiteral("PlanReviewPane"));
    m_tip = new QVStyledLabel(pane);
    m_tip->setObjectName(QStringLiteral("modifyTip"));
    m_tip->setText(QVLocalizedString("plan_review_tab_tip"), leftStyle(false));
    m_tip->sizeToFit();
    m_tip->move(sideMargin, topMargin);
    m_settingsView = new QVPlanReviewSettingsView(pane);
    m_settingsView->move(sideMargin, m_tip->geometry().bottom() + 1 + 24);
    m_remindDailyPlan = makeBox(pane, "remind_me_daily_plan", "remindDailyPlan");
    m_remindDailyReview = makeBox(pane, "remind_me_daily_review", "remindDailyReview");
    m_remindOnWeekends = makeBox(pane, "remind_on_weekends", "remindOnWeekends");
    // The boxes are stacked once, here; layoutPane later only measures from the last one. A box at
    // 300 with height 20 puts the next at 328.
    int top = m_settingsView->geometry().bottom() + 1 + 20;
    for (QCheckBox *box : {m_remindDailyPlan, m_remindDailyReview, m_remindOnWeekends}) {
        box->move(sideMargin, top);
        top = box->geometry().bottom() + 1 + boxGap;
        // clicked, unlike toggled, is not emitted by setChecked, so the values that refresh puts
        // into the boxes are not recorded as choices of the user.
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) { boxClicked(box, on); });
    }
    pane->installEventFilter(this);
    refresh();
}

// Spontaneous shows count too: refresh keeps unsaved choices on top, so running it again loses
// none of them.
bool QVPreferencePlanReviewViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Shown again (the window opened at this pane, or this pane chosen): what a sync or the setup
    // panel stored meanwhile shows.
    if (watched == view() && event->type() == QEvent::Show)
        refresh();
    return KWViewController::eventFilter(watched, event);
}

void QVPreferencePlanReviewViewController::refresh()
{
    const QVUserAccount &account = QVUserAccount::currentAccount();
    m_remindDailyPlan->setChecked(m_userPlan.value_or(account.remindDailyPlan()));
    m_remindDailyReview->setChecked(m_userReview.value_or(account.remindDailyReview()));
    m_remindOnWeekends->setChecked(m_userWeekends.value_or(account.planreviewRemindOnWeekends()));
    // The switches are passed on after the grid's own refresh, so that the grid ends with what the
    // boxes show, unsaved choices included.
    m_settingsView->refresh();
    m_settingsView->setEnableDailyPlan(m_remindDailyPlan->isChecked());
    m_settingsView->setEnableDailyReview(m_remindDailyReview->isChecked());
    m_settingsView->setRemindOnWeekends(m_remindOnWeekends->isChecked());
    refreshStates();
    layoutPane();
}

// The last branch is the weekend box by elimination, as only the three boxes are connected. A
// second click that returns to the stored value still fills the optional; saveSettings then finds
// no difference.
void QVPreferencePlanReviewViewController::boxClicked(QCheckBox *box, bool on)
{
    if (box == m_remindDailyPlan) {
        m_userPlan = on;
        m_settingsView->setEnableDailyPlan(on);
    } else if (box == m_remindDailyReview) {
        m_userReview = on;
        m_settingsView->setEnableDailyReview(on);
    } else {
        m_userWeekends = on;
        m_settingsView->setRemindOnWeekends(on);
    }
    refreshStates();
    layoutPane();
}

void QVPreferencePlanReviewViewController::refreshStates()
{
    // Weekend prompts mean something only while a prompt is on.
    m_remindOnWeekends->setEnabled(m_remindDailyPlan->isChecked() || m_remindDailyReview->isChecked());
    // Reads the grid's flags, not the boxes, so callers must have passed the switches to the grid
    // first. The tip turns grey when both prompts are off.
    m_tip->setText(m_tip->text(), leftStyle(!m_settingsView->enableDailyPlan() && !m_settingsView->enableDailyReview()));
}

void QVPreferencePlanReviewViewController::layoutPane()
{
    m_settingsView->sizeToFit();
    // A grid 500 wide gives a pane of 500 + 2 * 30 = 560; the height ends 20 below the last box.
    const QSize size(m_settingsView->width() + 2 * sideMargin, m_remindOnWeekends->geometry().bottom() + 1 + 20);
    if (view()->size() == size)
        return;
    // The size is set before the window is asked to fit itself. Should that call lead back here,
    // the size already matches and the method returns.
    view()->resize(size);
    // The QPointer turns null when its controller is deleted, and the shared window is used
    // instead.
    GXPrefsWindowController *window = m_preferenceController ? m_preferenceController.data() : GXPrefsWindowController::sharedInstance();
    if (window && window->shownView() == view() && view()->isVisible())
        window->refresh();
}

void QVPreferencePlanReviewViewController::saveSettings()
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    bool changed = false;
    // The optional is emptied whether or not it was stored. With true stored, clicking off and on
    // again leaves true: nothing is written and the save does not count as changed.
    const auto write = [&changed](std::optional<bool> &user, bool stored, const std::function<void(bool)> &store) {
        if (user && *user != stored) {
            store(*user);
            changed = true;
        }
        user.reset();
    };
    write(m_userPlan, account.remindDailyPlan(), [&account](bool on) { account.setRemindDailyPlan(on); });
    write(m_userReview, account.remindDailyReview(), [&account](bool on) { account.setRemindDailyReview(on); });
    write(m_userWeekends, account.planreviewRemindOnWeekends(), [&account](bool on) { account.setPlanreviewRemindOnWeekends(on); });

    if (!changed && !m_settingsView->waitingForSaving())
        return;
    // The days the user picked go over the stored lists; a row without a usable list of seven
    // gets the times the grid showed, so that the prompts can read them.
    using Row = QVPlanReviewSettingsView::Row;
    for (const Row row : {Row::DailyPlan, Row::DailyReview}) {
        const std::optional<QStringList> stored = row == Row::DailyPlan ? account.dailyPlanningTimes() : account.dailyReviewTimes();
        // This loop also runs when only a switch changed: a row with seven stored times and no
        // picks is left alone, while a missing list or one of five is written.
        if (!m_settingsView->hasPicks(row) && stored && stored->size() == QVPlanReviewSettingsView::dayCount)
            continue;
        if (row == Row::DailyPlan)
            account.setDailyPlanningTimes(m_settingsView->timesOverStored(row));
        else
            account.setDailyReviewTimes(m_settingsView->timesOverStored(row));
    }
    account.save();
    // The picks are dropped only after timesOverStored has used them, and the handler runs after
    // that, so a listener that refreshes this pane finds the new values and no leftover picks.
    m_settingsView->clearPicks();
    if (m_promptsChanged)
        m_promptsChanged();
    QVOperation::appendOpOfUpdateAccount();
}
