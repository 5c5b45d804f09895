/*
 * Builds and runs a grid of fourteen time buttons, seven per row, with one popup menu per row. A
 * click goes to openMenu(), which notes the day in m_menuDay; the menu's choice comes back through
 * pick(), which writes m_times, marks the day in m_picked and emits timePicked(). refresh()
 * rebuilds m_times from the account with the marked days laid over it, then updates switches,
 * buttons, titles and menus. Nothing here writes to the account: a save reads timesOverStored()
 * and then calls clearPicks().
 */
#include "QVPlanReviewSettingsView.h"

#include "QVHalfHourTimes.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVStyledLabel.h"
#include "QVUserAccount.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPainter>

namespace {

constexpr int cornerWidth = 121;
// Column i starts at 122 + 81 * i: 80 pixels of cell and one of grid line. Seven columns therefore
// end at 689 and five at 527, the two widths sizeToFit() chooses from.
constexpr int columnLeft = 122;
constexpr int columnStep = 81;
constexpr int cellWidth = 80;
constexpr int cellHeight = 32;
constexpr int rowTop[2] = {35, 69};
const QColor inactiveText(0x88, 0x88, 0x88);

// A borderless button showing a time, centred in its row's time style.
class TimeButton : public QAbstractButton
{
public:
    explicit TimeButton(QWidget *parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    // Fills no background of its own, so the row colour painted by the grid shows through.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const KWTextAttributes style = isEnabled() ? QVMacAttributesHelper::preferencesPlanReviewTimeAttribute()
                                                   : QVMacAttributesHelper::preferencesPlanReviewTimeDisableAttribute();
        if (isDown())
            painter.fillRect(rect(), QColor(0, 0, 0, 0x10));
        style.draw(painter, rect(), text());
    }
};

KWTextAttributes centred(bool grey)
{
    KWTextAttributes style = QVMacAttributesHelper::preferencesAlignCenterAttribute();
    if (grey)
        style.foregroundColor = inactiveText;
    return style;
}

QVStyledLabel *makeLabel(QWidget *parent, const char *key)
{
    auto *label = new QVStyledLabel(parent);
    label->setObjectName(QString::fromLatin1(key));
    label->setText(QVLocalizedString(key), centred(false));
    label->sizeToFit();
    return label;
}

void restyle(QVStyledLabel *label, bool grey)
{
    label->setText(label->text(), centred(grey));
}

} // namespace

QVPlanReviewSettingsView::QVPlanReviewSettingsView(QWidget *parent) : KWFlippedView(parent)
{
    setObjectName(QStringLiteral("QVPlanReviewSettingsView"));
    for (const char *key : {"day", "mon", "tue", "wed", "thu", "fri", "sat", "sun"})
        m_dayTitles.append(makeLabel(this, key));
    for (const char *key : {"event", "daily_plan", "daily_review"})
        m_eventTitles.append(makeLabel(this, key));
    placeLabels();

    for (const Row row : {DailyPlan, DailyReview}) {
        for (int day = 0; day < dayCount; ++day) {
            auto *button = new TimeButton(this);
            button->setObjectName((row == DailyPlan ? QStringLiteral("planTime") : QStringLiteral("reviewTime")) + QString::number(day));
            button->setGeometry(columnLeft + columnStep * day, rowTop[row], cellWidth, cellHeight);
            connect(button, &QAbstractButton::clicked, this, [this, row, day] { openMenu(row, day); });
            m_buttons[row].append(button);
        }
        m_menus[row] = new QMenu(this);
        // One scrolling column, however low the screen.
        m_menus[row]->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
        // The row's seven buttons share this menu, so the day is looked up when an item is chosen,
        // not captured here. The item's position in the menu is the half-hour index pick()
        // expects.
        connect(m_menus[row], &QMenu::triggered, this, [this, row](QAction *item) {
            pick(row, m_menuDay[row], int(m_menus[row]->actions().indexOf(item)));
        });
    }
    // Must follow the creation of all labels, buttons and menus, which it reaches by index;
    // sizeToFit() then uses the weekend switch read here.
    refresh();
    sizeToFit();
}

QStringList QVPlanReviewSettingsView::storedTimes(Row row)
{
    const QVUserAccount &account = QVUserAccount::currentAccount();
    const std::optional<QStringList> times = row == DailyPlan ? account.dailyPlanningTimes() : account.dailyReviewTimes();
    if (times && times->size() == dayCount)
        return *times;
    return QStringList(dayCount, row == DailyPlan ? QStringLiteral("09:00") : QStringLiteral("21:00"));
}

// With seven stored "09:00" and only day 2 picked as "10:30", the result is "09:00" everywhere but
// "10:30" at index 2. For days not picked m_times is not consulted, so a shown time that has gone
// stale stays out of a save.
QStringList QVPlanReviewSettingsView::timesOverStored(Row row) const
{
    QStringList times = storedTimes(row);
    for (int day = 0; day < dayCount; ++day)
        if (m_picked[row][day])
            times[day] = m_times[row][day];
    return times;
}

void QVPlanReviewSettingsView::clearPicks()
{
    m_picked[DailyPlan].reset();
    m_picked[DailyReview].reset();
}

// m_times is renewed first because both enable setters end in refreshButtons(), which takes the
// button texts from it.
void QVPlanReviewSettingsView::refresh()
{
    for (const Row row : {DailyPlan, DailyReview})
        m_times[row] = timesOverStored(row);
    const QVUserAccount &account = QVUserAccount::currentAccount();
    setRemindOnWeekends(account.planreviewRemindOnWeekends());
    setEnableDailyPlan(account.remindDailyPlan());
    setEnableDailyReview(account.remindDailyReview());
    fillMenus();
}

void QVPlanReviewSettingsView::sizeToFit()
{
    resize(m_remindOnWeekends ? widthWithWeekends : widthWithoutWeekends, gridHeight);
    update();
}

// Changes only the flag and the painted column lines; the width stays until sizeToFit() is called.
void QVPlanReviewSettingsView::setRemindOnWeekends(bool on)
{
    m_remindOnWeekends = on;
    update();
}

void QVPlanReviewSettingsView::setRowEnabled(Row row, bool on)
{
    m_enabled[row] = on;
    refreshButtons(row);
    restyle(m_eventTitles[1 + row], !on);
    resetDayTitles();
    update();
}

void QVPlanReviewSettingsView::refreshButtons(Row row)
{
    for (int day = 0; day < dayCount; ++day) {
        QAbstractButton *button = m_buttons[row][day];
        button->setText(QVHalfHourTimes::displayText(m_times[row][day]));
        button->setEnabled(m_enabled[row]);
        button->update();
    }
}

// The weekdays and the corner's event word serve both rows, so they go grey only when both rows
// are off.
void QVPlanReviewSettingsView::resetDayTitles()
{
    const bool grey = !m_enabled[DailyPlan] && !m_enabled[DailyReview];
    for (QVStyledLabel *label : std::as_const(m_dayTitles))
        restyle(label, grey);
    restyle(m_eventTitles[0], grey);
}

// clear() deletes the old actions, which the menu owns. The titles must come in the order of the
// half-hour indexes, since pick() turns an item's position into a stored time.
void QVPlanReviewSettingsView::fillMenus()
{
    const QStringList titles = QVHalfHourTimes::displayTitles();
    for (QMenu *menu : m_menus) {
        menu->clear();
        for (const QString &title : titles)
            menu->addAction(title);
    }
}

void QVPlanReviewSettingsView::placeLabels()
{
    // The corner's two words either side of its diagonal; the weekdays centred over their columns.
    QVStyledLabel *day = m_dayTitles[0];
    // A word narrower than 60 is centred between 60 and 120: width 30 gives x = 75. A wider one
    // ends at 115: width 80 gives x = 35.
    day->move(day->width() < 60 ? 60 + (60 - day->width()) / 2 : 115 - day->width(), 2);
    QVStyledLabel *event = m_eventTitles[0];
    event->move(event->width() < 60 ? (60 - event->width()) / 2 : 5, 14);
    for (int i = 1; i <= dayCount; ++i) {
        QVStyledLabel *title = m_dayTitles[i];
        title->move(columnLeft + columnStep * (i - 1) + (cellWidth - title->width()) / 2, (cellHeight - title->height()) / 2);
    }
    for (const Row row : {DailyPlan, DailyReview}) {
        QVStyledLabel *title = m_eventTitles[1 + row];
        title->move((120 - title->width()) / 2 + 1, rowTop[row] + (cellHeight - title->height()) / 2);
    }
}

void QVPlanReviewSettingsView::openMenu(Row row, int day)
{
    QMenu *menu = m_menus[row];
    QAbstractButton *button = m_buttons[row].value(day);
    if (!button)
        return;
    m_menuDay[row] = day;
    QAction *current = nullptr;
    const QString title = button->text();
    // Items are matched by displayed text, so buttons and menus must use the same format. Every
    // item is set again, which clears a mark left from another day.
    for (QAction *item : menu->actions()) {
        // Only the current time carries a mark.
        const bool on = !title.isEmpty() && !current && item->text() == title;
        item->setCheckable(on);
        item->setChecked(on);
        if (on)
            current = item;
    }
    menu->popup(button->mapToGlobal(QPoint(0, 0)), current);
    if (current)
        menu->setActiveAction(current);
}

// Drops days outside 0 to 6 and the -1 that indexOf() gives for an action not in the menu.
void QVPlanReviewSettingsView::pick(Row row, int day, int item)
{
    if (day < 0 || day >= dayCount || item < 0 || item >= QVHalfHourTimes::count)
        return;
    m_times[row][day] = QVHalfHourTimes::storedText(item);
    m_picked[row][day] = true;
    refreshButtons(row);
    Q_EMIT timePicked();
}

void QVPlanReviewSettingsView::paintEvent(QPaintEvent *event)
{
    KWFlippedView::paintEvent(event);
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QColor header(0xE6, 0xE6, 0xE6);
    const QColor active(0xF8, 0xF8, 0xF8);
    const QColor inactive(0xEB, 0xEB, 0xEB);
    painter.fillRect(QRectF(1, 1, w - 2, 32), header);
    painter.fillRect(QRectF(1, 35, 120, 66), header);
    for (const Row row : {DailyPlan, DailyReview}) {
        const qreal top = rowTop[row];
        if (m_enabled[row])
            painter.fillRect(QRectF(columnLeft, top - 1, w - columnLeft, cellHeight + 1), active);
        else
            painter.fillRect(QRectF(columnLeft, top, w - columnLeft, cellHeight), inactive);
    }

    // Half-pixel coordinates put a one-pixel pen squarely on one pixel: the line at 121.5 fills
    // column 121, just before the cells at 122.
    const auto stroke = [&painter](const QColor &colour, const QList<QLineF> &lines) {
        painter.setPen(QPen(colour, 1));
        painter.drawLines(lines);
    };
    stroke(QColor::fromRgbF(1, 1, 1, 0.4f), {QLineF(0.5, 1.5, 121.5, 33.5), QLineF(0.5, 34.5, w, 34.5), QLineF(0.5, 68.5, w, 68.5)});
    QList<QLineF> grid{QLineF(0.5, 0.5, 121.5, 32.5), QLineF(0.5, 33.5, w, 33.5), QLineF(0.5, 67.5, w, 67.5), QLineF(121.5, 0.5, 121.5, h)};
    // One line fewer than there are columns. The first, at 202.5, fills the pixel between Monday's
    // cell (122 to 201) and Tuesday's, which starts at 203.
    for (int i = 1; i <= (m_remindOnWeekends ? 6 : 4); ++i)
        grid.append(QLineF(121.5 + columnStep * i, 0, 121.5 + columnStep * i, h));
    stroke(QColor::fromRgbF(0, 0, 0, 0.1f), grid);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.22f), 1));
    painter.setBrush(Qt::NoBrush);
    // Stops one row early: at height 103 the frame's lower edge fills row 101, leaving row 102 for
    // the light line drawn next.
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 2));
    stroke(QColor::fromRgbF(1, 1, 1, 0.6f), {QLineF(1, h - 0.5, w - 1, h - 0.5)});
}
