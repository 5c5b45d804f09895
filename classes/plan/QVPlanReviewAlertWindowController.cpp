/*
 * Builds the prompt panel and carries out the answer picked on it. The user type chosen at
 * construction decides the title, the settings keys, the kind of prompt and the window to open.
 * Start now and no more today share one path: the answer is written to the settings store, the
 * next prompt is registered, and then the panel is closed. Five minutes later skips the store and
 * goes straight to the scheduler. The scheduler is held through a QPointer, so each path checks
 * that it still exists before using it.
 */
#include "QVPlanReviewAlertWindowController.h"

#include "KWButton.h"
#include "KWImage.h"
#include "QVDate.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVPropertyList.h"
#include "QVScheduledPrompts.h"

#include <QLabel>
#include <QtMath>
#include <QPainter>

namespace {
constexpr int margin = 20;
const QRect titleFrame(0, 16, QVPlanReviewAlertWindowController::panelWidth, 30);
// The rows leave small gaps: start now ends at 56 + 38 = 94, ten above the next button; that one
// ends at 134, eight above the last, which ends at 172, fourteen above the panel's bottom edge of
// 186.
const QRect startNowFrame(margin, 56, QVPlanReviewAlertWindowController::panelWidth - 2 * margin, 38);
const QRect fiveMinutesFrame(margin, 104, QVPlanReviewAlertWindowController::panelWidth - 2 * margin, 30);
const QRect noMoreFrame(margin, 142, QVPlanReviewAlertWindowController::panelWidth - 2 * margin, 30);
} // namespace

// A user type other than the two known ones leaves the title empty, and the button handlers then
// return without doing anything.
QVPlanReviewAlertWindowController::QVPlanReviewAlertWindowController(int userType, QVScheduledPrompts *prompts,
                                                                     QWidget *parent)
    : QVMovablePanel(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_userType(userType)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("QVPlanReviewAlertWindowController"));
    // The size is set before the background, because the rounded background is an image made for
    // the size the panel has at that moment.
    setFixedSize(panelWidth, panelHeight);
    setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.96f), 4);

    if (m_userType == DailyPlan)
        m_title = QVLocalizedString(lskey_alert_msg_time_for_today_planning);
    else if (m_userType == DailyReview)
        m_title = QVLocalizedString(lskey_alert_msg_time_for_today_reviewing);
    setWindowTitle(m_title);

    m_startNowButton = new KWButton(startNowFrame, this);
    m_startNowButton->initDefaultStyle();
    const QString startNow = QVLocalizedString(lskey_plan_start_now);
    const KWTextAttributes startNowStyle = QVMacAttributesHelper::dailyPlanAlertStartNowAttributs();
    m_startNowButton->setAttributedTitle(startNow, startNowStyle);
    connect(m_startNowButton, &QAbstractButton::clicked, this, &QVPlanReviewAlertWindowController::startNowClicked);

    // The arrow sits 10 after the centred title; clicks go through it to the button.
    m_arrowButton = new QLabel(m_startNowButton);
    m_arrowButton->setPixmap(KWImage::imageNamed(QStringLiteral("icon-dailyplan-startnow"), devicePixelRatioF()));
    m_arrowButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QSize arrow(11, 10);
    // Rounded up so that a fractional text width cannot bring the arrow closer than the intended
    // gap.
    const int textWidth = qCeil(startNowStyle.size(startNow).width());
    // The button is 300 wide, so a title 80 wide ends at (300 + 80) / 2 = 190 and the arrow starts
    // at 200; vertically it sits at (38 - 10) / 2 = 14.
    m_arrowButton->setGeometry((startNowFrame.width() + textWidth) / 2 + 10, (startNowFrame.height() - arrow.height()) / 2,
                               arrow.width(), arrow.height());

    const KWTextAttributes otherStyle = QVMacAttributesHelper::dailyPlanAlertNoMorePromptAttributs();
    m_fiveMinutesLaterButton = new KWButton(fiveMinutesFrame, this);
    m_fiveMinutesLaterButton->initDefaultStyle();
    m_fiveMinutesLaterButton->setAttributedTitle(QVLocalizedString(lskey_plan_5_minutes_later), otherStyle);
    connect(m_fiveMinutesLaterButton, &QAbstractButton::clicked, this, &QVPlanReviewAlertWindowController::fiveMinutesLaterClicked);
    m_noMorePromptButton = new KWButton(noMoreFrame, this);
    m_noMorePromptButton->initDefaultStyle();
    m_noMorePromptButton->setAttributedTitle(QVLocalizedString(lskey_plan_no_more_prompt_today), otherStyle);
    connect(m_noMorePromptButton, &QAbstractButton::clicked, this, &QVPlanReviewAlertWindowController::noMorePromptTodayClicked);
}

void QVPlanReviewAlertWindowController::recordAnswer(bool started) const
{
    const std::shared_ptr<QVPropertyList> store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (!store)
        return;
    // Anything that is not the plan counts as the review here, so the caller must have checked
    // knownType() first.
    const bool plan = m_userType == DailyPlan;
    // One reading of the clock serves both dates, so the start and the day of the flag cannot fall
    // on different days around midnight.
    const QVDate now = QVDate::now();
    if (started)
        store->setDate(now, plan ? QVKeyDailyPlanLastAlertTime : QVKeyDailyReviewLastAlertTime);
    store->setBool(true, plan ? QVKeyDailyPlanNoMorePromptToday : QVKeyDailyReviewNoMorePromptToday);
    store->setDate(now, plan ? QVKeyDailyPlanNoMorePromptDay : QVKeyDailyReviewNoMorePromptDay);
    store->synchronize();
}

void QVPlanReviewAlertWindowController::startNowClicked()
{
    answer(true);
}

void QVPlanReviewAlertWindowController::fiveMinutesLaterClicked()
{
    // A local copy, so that the calls below do not go through a member of the panel that is being
    // closed.
    const QPointer<QVScheduledPrompts> prompts = m_prompts;
    if (!knownType() || !prompts)
        return;
    const QVScheduledPrompts::Prompt prompt = m_userType == DailyPlan ? QVScheduledPrompts::Prompt::DailyPlan
                                                                       : QVScheduledPrompts::Prompt::DailyReview;
    // Pressed at 14:58, this asks for a prompt at 15:03. It is added before the close, while the
    // panel still stands.
    prompts->addPrompt(prompt, QVDate::now().addSomeMinites(5));
    prompts->closeAlertWindow(prompt);
}

void QVPlanReviewAlertWindowController::noMorePromptTodayClicked()
{
    answer(false);
}

void QVPlanReviewAlertWindowController::answer(bool started)
{
    if (!knownType())
        return;
    // Written before the scheduler is called, so today's answer is in the store by the time the
    // next prompt is registered. It is also kept when the scheduler is gone.
    recordAnswer(started);
    // Closing deletes this panel later; nothing of it is used after the close.
    const QPointer<QVScheduledPrompts> prompts = m_prompts;
    if (!prompts)
        return;
    // Held in a local because the choice of window after the close must not read m_userType.
    const bool plan = m_userType == DailyPlan;
    if (plan)
        prompts->registerDailyPlanNotification();
    else
        prompts->registerDailyReviewNotification();
    prompts->closeAlertWindow(plan ? QVScheduledPrompts::Prompt::DailyPlan : QVScheduledPrompts::Prompt::DailyReview);
    if (started && plan)
        prompts->showDailyPlanWindow();
    else if (started)
        prompts->showDailyReviewWindow();
}

void QVPlanReviewAlertWindowController::paintEvent(QPaintEvent *event)
{
    // The base class paints first and finishes before the painter below is made, since a widget
    // takes one active painter at a time. The border and title then lie on top of the background.
    QVMovablePanel::paintEvent(event);
    QPainter painter(this);
    paintBorder(painter);
    QVMacAttributesHelper::dailyPlanAlertTitleAttributes().draw(painter, titleFrame, m_title);
}

