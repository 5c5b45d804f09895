/*
 * Shows a grid of reminder times, a row for the plan and one for the review with a column for each
 * weekday, and lets the user pick half-hour times from popup lists. refresh reads the account's
 * times, lays the user's picks over them and brings the buttons up to date. A pick changes
 * m_times, marks the day in m_picked and emits timePicked; storing it in the account is left to
 * the owner, and clearPicks then drops the marks.
 */
#include "QVPlanReviewSettingsView.h"

#include "QVHalfHourTimes.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVStyledLabel.h"
#include "QVUserAccount.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

namespace {

constexpr int cornerWidth = 121;
constexpr int columnLeft = 122;
// A step is a cell plus the grid line after it: Monday's cell covers x 122 to 201, the line is at
// 202 and Tuesday starts at 203.
constexpr int columnStep = 81;
constexpr int cellWidth = 80;
constexpr int cellHeight = 32;
// Indexed by Row, so the plan row covers y 35 to 66 and the review row y 69 to 100.
constexpr int rowTop[2] = {35, 69};
const QColor inactiveText(0x88, 0x88, 0x88);

// A borderless button showing a time, centred in its row's time style.
class TimeButton : public QAbstractButton
{
public:
    explicit TimeButton(QWidget *parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

protected:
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
    // The untranslated key is the object name, so it stays the same in each language.
    label->setObjectName(QString::fromLatin1(key));
    label->setText(QVLocalizedString(key), centred(false));
    label->sizeToFit();
    return label;
}

void restyle(QVStyledLabel *label, bool grey)
{
    // Only the style changes and no new size is taken, so the places set by placeLabels stay
    // right.
    label->setText(label->text(), centred(grey));
}

} // namespace

QVPlanReviewSettingsView::QVPlanReviewSettingsView(QWidget *parent) : KWFlippedView(parent)
{
    setObjectName(QStringLiteral("QVPlanReviewSettingsView"));
    // Other methods rely on this order: title 0 is the corner's word and titles 1 to 7 are Monday
    // to Sunday, so day 0 has title 1. The event titles likewise hold the corner's word at 0 and a
    // row's title at 1 + row.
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
        // One list serves the seven buttons of a row; m_menuDay remembers which day it was opened
        // for.
        auto *list = new QListWidget(this);
        list->setWindowFlags(Qt::Popup);
        list->setObjectName(row == DailyPlan ? QStringLiteral("planTimes") : QStringLiteral("reviewTimes"));
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Without tracking, itemEntered would come only while a mouse button is held.
        list->setMouseTracking(true);
        list->installEventFilter(this);
        connect(list, &QListWidget::itemClicked, this, [this, row, list](QListWidgetItem *item) {
            // The index is read and the list closed before pick, as a listener to timePicked may
            // call refresh, which empties the list and deletes the item.
            const int index = list->row(item);
            list->close();
            pick(row, m_menuDay[row], index);
        });
        // The item under the pointer is the current one, as in a menu.
        connect(list, &QListWidget::itemEntered, list, [list](QListWidgetItem *item) { list->setCurrentItem(item); });
        m_lists[row] = list;
    }
    // refresh sets the weekend flag from which sizeToFit chooses the width, so it comes first.
    refresh();
    sizeToFit();
}

QStringList QVPlanReviewSettingsView::storedTimes(Row row)
{
    const QVUserAccount &account = QVUserAccount::currentAccount();
    const std::optional<QStringList> times = row == DailyPlan ? account.dailyPlanningTimes() : account.dailyReviewTimes();
    // A list of another length is replaced as a whole, since the times are indexed by day without
    // a further check.
    if (times && times->size() == dayCount)
        return *times;
    return QStringList(dayCount, row == DailyPlan ? QStringLiteral("09:00") : QStringLiteral("21:00"));
}

QStringList QVPlanReviewSettingsView::timesOverStored(Row row) const
{
    QStringList times = storedTimes(row);
    // With 09:00 stored throughout and Wednesday picked as 10:30, only entry 2 differs from the
    // stored list.
    for (int day = 0; day < dayCount; ++day)
        if (m_picked[row][day])
            times[day] = m_times[row][day];
    return times;
}

void QVPlanReviewSettingsView::clearPicks()
{
    // Shows nothing new by itself: the next refresh takes the account's times again, so picks not
    // stored by then are lost.
    m_picked[DailyPlan].reset();
    m_picked[DailyReview].reset();
}

void QVPlanReviewSettingsView::refresh()
{
    // The times are filled before the buttons are set from them. Picks not yet stored survive,
    // while days without a pick follow the account.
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

void QVPlanReviewSettingsView::setRemindOnWeekends(bool on)
{
    // Affects the number of column lines at the next paint; the width stays as it is until
    // sizeToFit is called.
    m_remindOnWeekends = on;
    update();
}

void QVPlanReviewSettingsView::setRowEnabled(Row row, bool on)
{
    m_enabled[row] = on;
    refreshButtons(row);
    restyle(m_eventTitles[1 + row], !on);
    // The day titles depend on both rows, so a change of either one sets them again.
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

void QVPlanReviewSettingsView::resetDayTitles()
{
    // The titles serve both rows and turn grey only when both are off; with the plan off and the
    // review on they stay dark.
    const bool grey = !m_enabled[DailyPlan] && !m_enabled[DailyReview];
    for (QVStyledLabel *label : std::as_const(m_dayTitles))
        restyle(label, grey);
    restyle(m_eventTitles[0], grey);
}

void QVPlanReviewSettingsView::fillMenus()
{
    const QStringList titles = QVHalfHourTimes::displayTitles();
    for (QListWidget *list : m_lists) {
        list->clear();
        // Item order matters: pick hands the list's row number to storedText, so item i has to be
        // half hour i.
        for (const QString &title : titles) {
            auto *item = new QListWidgetItem(title, list);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // openMenu works out the list's height and scrolling from this fixed row height.
            item->setSizeHint(QSize(0, timeRowHeight));
        }
    }
}

void QVPlanReviewSettingsView::placeLabels()
{
    // The corner's two words either side of its diagonal; the weekdays centred over their columns.
    QVStyledLabel *day = m_dayTitles[0];
    // A word 40 wide goes to x 70, centred between 60 and 120; one of 60 or more ends at x 115.
    day->move(day->width() < 60 ? 60 + (60 - day->width()) / 2 : 115 - day->width(), 2);
    QVStyledLabel *event = m_eventTitles[0];
    // A word 40 wide goes to x 10, centred between 0 and 60; a wider one starts at x 5.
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
    QListWidget *list = m_lists[row];
    // value gives null for a day out of range, where the index operator would not be allowed.
    QAbstractButton *button = m_buttons[row].value(day);
    if (!button)
        return;
    m_menuDay[row] = day;
    // Stays -1 when no item has the button's text; the list then opens at its first item with none
    // current.
    int current = -1;
    const QString title = button->text();
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // Only the current time is marked (bold).
        const bool on = !title.isEmpty() && current < 0 && item->text() == title;
        // The font is set on each item, so the bold left by an earlier opening goes away.
        QFont font = list->font();
        font.setBold(on);
        item->setFont(font);
        if (on)
            current = i;
    }
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    // Chosen by the button's middle, as its corner may lie on a neighbouring screen. Off the
    // screens this is null, and the limits below are skipped.
    QScreen *screen = QGuiApplication::screenAt(at + QPoint(button->width() / 2, button->height() / 2));
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const int frame = 2 * list->frameWidth();
    int rows = qMin(int(list->count()), int(visibleTimes));
    // Cuts the list to the rows that fit on the screen, but keeps at least one.
    if (area.isValid())
        rows = qMax(1, qMin(rows, (area.height() - frame) / timeRowHeight));
    const QSize size(qMax(button->width(), list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() + frame + 8),
                     rows * timeRowHeight + frame);
    // The current time over the button, about the middle of the list when the list can scroll so.
    const int shown = current < 0 ? 0 : qMin(current, rows / 2);
    QRect geometry(QPoint(at.x(), at.y() + (button->height() - timeRowHeight) / 2 - shown * timeRowHeight - frame / 2), size);
    if (area.isValid()) {
        // The list is moved, not resized. The top is limited after the bottom and so wins if both
        // cannot be met.
        geometry.moveBottom(qMin(geometry.bottom(), area.bottom()));
        geometry.moveTop(qMax(geometry.top(), area.top()));
        geometry.moveRight(qMin(geometry.right(), area.right()));
    }
    list->setGeometry(geometry);
    // Scrolled so that the item at the button's height is the current time.
    const int overButton = qBound(0, (at.y() + button->height() / 2 - geometry.top() - frame / 2) / timeRowHeight, rows - 1);
    // Say 10 of 48 items show and item 20 is current: the list starts 5 rows above the button,
    // overButton is 5 and first is 15, which puts item 20 over the button. For item 47, first
    // would be 42 but is held to 38, so the item stands lower, in the last row.
    const int first = qBound(0, (current < 0 ? 0 : current) - overButton, int(list->count()) - rows);
    list->show();
    list->scrollToItem(list->item(first), QAbstractItemView::PositionAtTop);
    list->setCurrentRow(current);
    // Key presses then go to the list, where eventFilter sees them first.
    list->setFocus();
}

bool QVPlanReviewSettingsView::eventFilter(QObject *watched, QEvent *event)
{
    // Return takes the current time and Escape closes the list, as in a menu.
    for (const Row row : {DailyPlan, DailyReview}) {
        QListWidget *list = m_lists[row];
        if (watched != list || event->type() != QEvent::KeyPress)
            continue;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            list->close();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int index = list->currentRow();
            list->close();
            // With no current item, Return only closes the list.
            if (index >= 0)
                pick(row, m_menuDay[row], index);
            return true;
        }
    }
    return KWFlippedView::eventFilter(watched, event);
}

void QVPlanReviewSettingsView::pick(Row row, int day, int item)
{
    // A day or item out of range changes nothing and emits nothing.
    if (day < 0 || day >= dayCount || item < 0 || item >= QVHalfHourTimes::count)
        return;
    m_times[row][day] = QVHalfHourTimes::storedText(item);
    m_picked[row][day] = true;
    refreshButtons(row);
    // Comes last, so a listener already finds the new time and its mark.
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
        // An enabled row's fill starts one pixel higher: for the plan row y 34 to 66, against 35
        // to 66 when disabled.
        if (m_enabled[row])
            painter.fillRect(QRectF(columnLeft, top - 1, w - columnLeft, cellHeight + 1), active);
        else
            painter.fillRect(QRectF(columnLeft, top, w - columnLeft, cellHeight), inactive);
    }

    const auto stroke = [&painter](const QColor &colour, const QList<QLineF> &lines) {
        painter.setPen(QPen(colour, 1));
        painter.drawLines(lines);
    };
    // The light lines lie one pixel below the dark ones of the grid, 34.5 under 33.5 and 68.5
    // under 67.5, for an engraved look.
    stroke(QColor::fromRgbF(1, 1, 1, 0.4f), {QLineF(0.5, 1.5, 121.5, 33.5), QLineF(0.5, 34.5, w, 34.5), QLineF(0.5, 68.5, w, 68.5)});
    QList<QLineF> grid{QLineF(0.5, 0.5, 121.5, 32.5), QLineF(0.5, 33.5, w, 33.5), QLineF(0.5, 67.5, w, 67.5), QLineF(121.5, 0.5, 121.5, h)};
    // Seven columns have 6 lines between them and five have 4; the frame closes the last column.
    for (int i = 1; i <= (m_remindOnWeekends ? 6 : 4); ++i)
        grid.append(QLineF(121.5 + columnStep * i, 0, 121.5 + columnStep * i, h));
    stroke(QColor::fromRgbF(0, 0, 0, 0.1f), grid);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.22f), 1));
    painter.setBrush(Qt::NoBrush);
    // The height is h - 2 so that the bottom edge falls at h - 1.5 and leaves the last pixel row
    // to the light line drawn next.
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 2));
    stroke(QColor::fromRgbF(1, 1, 1, 0.6f), {QLineF(1, h - 0.5, w - 1, h - 0.5)});
}
