/*
 * Builds the setup panel in its full or simple form and turns the answers into account settings.
 * The constructor makes the controls of both forms, fills the menus, and then runs one of the two
 * layouts; the simple one hides what it does not ask. A menu's row number is also its half-hour
 * index, so a selected row converts directly to the stored text. Start works in a fixed order:
 * account, start at login, rescheduling, the done mark, then hiding. The heading has no widget of
 * its own and is painted in paintEvent.
 */
#include "QVPlanReviewInitWindowController.h"

#include "KWImageButton.h"
#include "KWPopUpButton.h"
#include "KWUtilities.h"
#include "KWView.h"
#include "QVDate.h"
#include "QVHalfHourTimes.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLoginItem.h"
#include "QVMacAttributesHelper.h"
#include "QVOperation.h"
#include "QVPropertyList.h"
#include "QVSettings.h"
#include "QVUserAccount.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QTime>

namespace {
// The left edge shared by the heading and the check boxes; the menus have their own edge further
// right, leaving room for the right-aligned labels.
constexpr int headingLeft = 190;
constexpr int menuLeft = 301;
constexpr int menuHeight = 22;

// Attributes that are not set leave the widget's own font or colour in place. Both text roles get
// the colour because labels and check boxes alike pass through here.
void styleLabel(QWidget *label, const KWTextAttributes &attributes)
{
    if (attributes.font)
        label->setFont(*attributes.font);
    if (attributes.foregroundColor) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *attributes.foregroundColor);
        palette.setColor(QPalette::ButtonText, *attributes.foregroundColor);
        label->setPalette(palette);
    }
}

QLabel *makeLabel(const char *key, QWidget *parent)
{
    auto *label = new QLabel(QVLocalizedString(key), parent);
    // Keeps a translated text from being taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    styleLabel(label, QVMacAttributesHelper::planAndReviewSettingsFieldNameAttribute());
    label->adjustSize();
    // The width stays that of the text, which the layout needs to align the labels on the right;
    // just the height is fixed.
    label->resize(label->width(), menuHeight);
    return label;
}

// The saved end of a span: the end, or the start when the end comes before it.
QString spanEnd(int fromItem, int toItem)
{
    // Items run in time order, so comparing indexes compares times. From item 18 (09:00) to item
    // 16 (08:00) is saved as ending at "09:00", and a span across midnight likewise shrinks to its
    // start.
    return QVPlanReviewInitWindowController::timeTextOfItem(toItem < fromItem ? fromItem : toItem);
}
} // namespace

QVPlanReviewInitWindowController::QVPlanReviewInitWindowController(bool simpleForm, QWidget *parent)
    : QVMovablePanel(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_simple(simpleForm)
{
    setObjectName(QStringLiteral("QVPlanReviewInitWindowController"));

    m_startButton = new KWImageButton(QRect(0, 0, 150, 32), this);
    m_startButton->setThreePartBackgroundImages(QStringLiteral("btn-popwindow-left-ori"), QStringLiteral("btn-popwindow-mid-ori"),
                                                QStringLiteral("btn-popwindow-right-ori"));
    m_startButton->setHighlightedThreePartBackgroundImages(QStringLiteral("btn-popwindow-left-sel"), QStringLiteral("btn-popwindow-mid-sel"),
                                                           QStringLiteral("btn-popwindow-right-sel"));
    KWTextAttributes startStyle;
    QFont startFont;
    startFont.setPixelSize(15);
    startStyle.font = startFont;
    startStyle.foregroundColor = QColor(Qt::white);
    startStyle.shadow = KWShadow{QColor::fromRgbF(0, 0, 0, 0.4f), QPointF(0, -1)};
    KWParagraphStyle centred;
    centred.alignment = Qt::AlignCenter;
    startStyle.paragraphStyle = centred;
    m_startButton->setAttributedTitle(QVLocalizedString(lskey_ok_lets_start), startStyle);
    connect(m_startButton, &QAbstractButton::clicked, this, &QVPlanReviewInitWindowController::didClickStartButton);

    m_heading = QVLocalizedString(lskey_plan_review_settings_title);
    setWindowTitle(m_heading);

    m_workingHours = makeLabel(lskey_working_hours_with_colon, this);
    m_lunchBreak = makeLabel(lskey_lunch_break_with_colon, this);
    m_dailyPlan = makeLabel(lskey_daily_plan_with_colon, this);
    m_dailyReview = makeLabel(lskey_daily_review_with_colon, this);
    // The list holds the addresses of the members, so each new menu is stored in the member itself
    // and not in a copy of the pointer.
    for (KWPopUpButton **menu : {&m_workingFrom, &m_workingTo, &m_lunchFrom, &m_lunchTo, &m_plan, &m_review})
        *menu = new KWPopUpButton(this);

    const KWTextAttributes checkStyle = QVMacAttributesHelper::planAndReviewSettingsCheckButtonTitleAttribute();
    m_weekends = new QCheckBox(QVLocalizedString(lskey_remind_on_weekends), this);
    m_startAtLogin = new QCheckBox(QVLocalizedString(lskey_start_at_login), this);
    for (QCheckBox *box : {m_weekends, m_startAtLogin}) {
        styleLabel(box, checkStyle);
        box->adjustSize();
    }
    // Start at login as it stands now.
    m_startAtLogin->setChecked(QVLoginItem::instance().isEnabled());

    for (KWView **bar : {&m_workingBar, &m_lunchBar}) {
        *bar = new KWView(this);
        (*bar)->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.16f));
        (*bar)->resize(8, 1);
    }

    // The menus must be filled before the layout, which places the second menu of a span by the
    // width of the first.
    fillMenus();
    if (m_simple)
        layoutSimple();
    else
        layoutFull();
    // The rounded background is an image of the window's size when set: set once the size is
    // final (a window made over the main window starts far smaller).
    setBackgroundColor(QColor(0xFF, 0xFF, 0xFF), 3);
}

QString QVPlanReviewInitWindowController::timeTextOfItem(int index)
{
    return QVHalfHourTimes::storedText(index);
}

// Filling replaces the items and selects the default of each menu, so a later call would discard
// what the user had picked.
void QVPlanReviewInitWindowController::fillMenus()
{
    // Title i belongs to half hour i. Sorting or leaving out titles would break the conversion of
    // a selected row in saveSettings().
    const QStringList titles = QVHalfHourTimes::displayTitles();
    const QList<std::pair<KWPopUpButton *, int>> menus{{m_workingFrom, workingFromItem}, {m_workingTo, workingToItem},
                                                       {m_lunchFrom, lunchFromItem},     {m_lunchTo, lunchToItem},
                                                       {m_plan, planItem},               {m_review, reviewItem}};
    for (const auto &[menu, item] : menus) {
        menu->removeAllItems();
        for (const QString &title : titles)
            menu->addItemWithTitle(title);
        menu->selectItemAtIndex(item);
        // Comes after the items are in, so that the width suits the titles.
        menu->sizeToFit();
    }
}

QRect QVPlanReviewInitWindowController::headingFrame() const
{
    // In the full form this is 550 - 190 - 20 = 340 wide; the height of 44 holds the two lines of
    // 22 that paintEvent draws.
    return QRect(headingLeft, 30, width() - headingLeft - 20, 44);
}

void QVPlanReviewInitWindowController::layoutFull()
{
    setFixedSize(fullWidth, fullHeight);
    // English labels end 8 before the menus at 301, those of other languages just 1 before, which
    // leaves longer texts more room.
    const int labelRight = isLanguageEnglish() ? 293 : 300;
    const auto placeLabel = [labelRight](QLabel *label, int top) { label->move(labelRight - label->width(), top); };
    // QRect::right() is the last pixel inside, hence the + 1. A first menu 70 wide ends at 371;
    // the bar then covers 379 to 387 and the second menu starts at 395, with 8 free on either side
    // of the bar.
    const auto placeSpan = [](KWPopUpButton *from, KWPopUpButton *to, KWView *bar, int top) {
        from->move(menuLeft, top);
        to->move(from->geometry().right() + 1 + 24, top);
        bar->move(from->geometry().right() + 1 + 8, top + (from->height() - bar->height()) / 2);
    };
    int top = 110;
    placeLabel(m_workingHours, top);
    placeSpan(m_workingFrom, m_workingTo, m_workingBar, top);
    top = m_workingFrom->geometry().bottom() + 1 + 10;
    placeLabel(m_lunchBreak, top);
    placeSpan(m_lunchFrom, m_lunchTo, m_lunchBar, top);
    // The gap is 26 here and 10 between the rows of a pair, which sets the working times apart
    // from the prompt times.
    top = m_lunchFrom->geometry().bottom() + 1 + 26;
    placeLabel(m_dailyPlan, top);
    m_plan->move(menuLeft, top);
    // Measured from the label, whose height is fixed at 22, so the review row starts 32 below the
    // plan row whatever the menu's height.
    top = m_dailyPlan->geometry().bottom() + 1 + 10;
    placeLabel(m_dailyReview, top);
    m_review->move(menuLeft, top);
    m_weekends->move(headingLeft, m_review->geometry().bottom() + 1 + 26);
    m_startAtLogin->move(headingLeft, m_weekends->geometry().bottom() + 1 + 18);
    // Twenty from the right and bottom edges: a button of 150 by 32 lands at 380, 348. It relies
    // on the fixed size set at the top.
    m_startButton->move(width() - 20 - m_startButton->width(), height() - 20 - m_startButton->height());
}

void QVPlanReviewInitWindowController::layoutSimple()
{
    // Hidden explicitly, so these children stay hidden when the panel is shown. They still exist,
    // so the accessors return valid widgets in this form too.
    for (QWidget *hidden : std::initializer_list<QWidget *>{m_workingHours, m_lunchBreak, m_dailyPlan, m_dailyReview, m_workingFrom,
                                                            m_workingTo, m_lunchFrom, m_lunchTo, m_plan, m_review, m_weekends,
                                                            m_workingBar, m_lunchBar})
        hidden->hide();
    setFixedSize(simpleWidth, simpleHeight);
    // 530 is the simple width of 550 less the same margin of 20 as in the full form.
    m_startButton->move(530 - m_startButton->width(), height() - 20 - m_startButton->height());
    // Placed upwards from the button: with the button at 220 - 20 - 32 = 168, a check box 20 high
    // starts at 108.
    m_startAtLogin->move(headingLeft, m_startButton->y() - 40 - m_startAtLogin->height());
    m_startAtLogin->show();
    update();
}

void QVPlanReviewInitWindowController::saveSettings()
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    account.setDailyPlanningTimes(QStringList(7, timeTextOfItem(int(m_plan->indexOfSelectedItem()))));
    account.setDailyReviewTimes(QStringList(7, timeTextOfItem(int(m_review->indexOfSelectedItem()))));
    // The start rows are kept because each end is compared with its own start below.
    const int workFrom = int(m_workingFrom->indexOfSelectedItem());
    const int lunchFrom = int(m_lunchFrom->indexOfSelectedItem());
    account.setWorkingStartTime(timeTextOfItem(workFrom));
    account.setWorkingEndTime(spanEnd(workFrom, int(m_workingTo->indexOfSelectedItem())));
    account.setLunchBreakStartTime(timeTextOfItem(lunchFrom));
    account.setLunchBreakEndTime(spanEnd(lunchFrom, int(m_lunchTo->indexOfSelectedItem())));
    // The panel has no switch for the two reminders; saving the full form turns both on.
    account.setRemindDailyPlan(true);
    account.setRemindDailyReview(true);
    account.setPlanreviewRemindOnWeekends(m_weekends->isChecked());
    // Stamped before the save, so the new time is part of what is saved; the update operation is
    // queued once the save has been made.
    account.setUpdated(QVDate::now());
    account.save();
    QVOperation::appendOpOfUpdateAccount();
}

void QVPlanReviewInitWindowController::didClickStartButton()
{
    // The hidden menus of the simple form still stand at their defaults, so saving them would
    // overwrite the times the account already has.
    if (!m_simple)
        saveSettings();
    QVLoginItem::instance().setEnabled(m_startAtLogin->isChecked());
    // The handler is optional. It runs after the save because it schedules from the saved account.
    if (m_promptsChanged)
        m_promptsChanged();
    // Without a store the mark is skipped, and the panel hides all the same.
    if (const std::shared_ptr<QVPropertyList> store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)) {
        store->setBool(true, QVKeyPlanReviewSettingAlertDone);
        store->synchronize();
    }
    // The main window controller lets the panel go once it is hidden.
    hide();
}

void QVPlanReviewInitWindowController::paintEvent(QPaintEvent *event)
{
    QVMovablePanel::paintEvent(event);
    QPainter painter(this);
    paintBorder(painter);
    // The heading's first line in the title style, the rest in the subtitle style.
    const QRect frame = headingFrame();
    // Only the first line break splits the heading: "A\nB" paints "A" as the title and "B" below
    // it, the break itself being dropped.
    const qsizetype lineBreak = m_heading.indexOf(QLatin1Char('\n'));
    const KWTextAttributes title = QVMacAttributesHelper::planAndReviewSettingsTitleAttribute();
    // A heading without a break is painted whole in the title style, with no subtitle.
    if (lineBreak < 0) {
        title.draw(painter, QRect(frame.topLeft(), QSize(frame.width(), 22)), m_heading);
        return;
    }
    title.draw(painter, QRect(frame.topLeft(), QSize(frame.width(), 22)), m_heading.left(lineBreak));
    QVMacAttributesHelper::planAndReviewSettingsSubtitleAttribute().draw(
        painter, QRect(frame.left(), frame.top() + 22, frame.width(), 22), m_heading.mid(lineBreak + 1));
}

