/*
 * Shows a task's reminders as a checkbox list, with absolute times first and offsets before the
 * start after them, and writes the edited list back when the view is hidden. initBinding copies
 * the task into working lists, and reloadData rebuilds the table model from those lists rather
 * than editing it in place. A click in a cell's checkbox goes through toggleState, and a date
 * chosen in the add picker goes through addReminder; both change the lists and set the changed
 * flag. The Hide event then calls save, which does nothing unless that flag is set, so initBinding
 * has to run for the current task before the view is shown.
 */
#include "ReminderPickerViewController.h"

#include "KWColor.h"
#include "KXMoveableWindow.h"
#include "QVAlertUtils.h"
#include "QVDateCalendar.h"
#include "QVDateTimePickerViewController.h"
#include "QVDropWindowManager.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVPickerList.h"
#include "QVSettings.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"
#include "Reminder.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---- The cell ----

QVReminderPickerCell::QVReminderPickerCell(QVReminderPickerCellDelegate *delegate, QTableView *table)
    : QStyledItemDelegate(table)
    , m_delegate(delegate)
    , m_table(table)
{
}

// QRect::right() is the last pixel inside the cell, so the 1 added gives the true edge from which
// CheckBoxInset is measured. Painting and hit testing both use this rectangle, which keeps the
// clickable area on the drawn box.
QRect QVReminderPickerCell::checkBoxRect(const QRect &cell)
{
    return QRect(cell.right() + 1 - CheckBoxInset, cell.center().y() - CheckBoxSize / 2, CheckBoxSize, CheckBoxSize);
}

void QVReminderPickerCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->fillRect(option.rect, KWColorWhite());
    QFont font = option.font;
    font.setPixelSize(13);
    painter->setFont(font);
    // A reminder before now is drawn in red.
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.canConvert<QColor>() ? foreground.value<QColor>() : KWColorFromRGB(0x111111));
    // The right margin reserves the checkbox's inset plus a gap of 4, so a long title is elided
    // before it reaches the box.
    const QRect text = option.rect.adjusted(10, 0, -CheckBoxInset - 4, 0);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    QStyleOptionButton box;
    box.rect = checkBoxRect(option.rect);
    box.state = QStyle::State_Enabled
        | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    painter->restore();
}

// Turns a left press inside the checkbox into a toggleState call. The model is not written here:
// the new state reaches it when the delegate rebuilds the rows.
bool QVReminderPickerCell::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    Q_UNUSED(model);
    // Release and double click are consumed so that one click toggles once, on the press.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !checkBoxRect(option.rect).contains(mouse->position().toPoint()))
        return true;   // not tracked
    const bool checked = index.data(Qt::CheckStateRole).toInt() != Qt::Checked;
    // toggleState receives no row and looks it up in the table's selection, so the row must be
    // selected before the call.
    m_table->selectRow(index.row());
    if (m_delegate)
        m_delegate->toggleState(checked);
    return true;
}

// ---- The picker ----

const QList<qint64> &ReminderPickerViewController::standardOffsets()
{
    // Minutes before the start, in ascending order: 0 is the start itself, 1440 one day and 2880
    // two days before.
    static const QList<qint64> offsets{0, 10, 15, 30, 60, 120, 720, 1440, 2880};
    return offsets;
}

// Offers the standard offsets that still lie ahead. With a start 45 minutes away these are 0, 10,
// 15 and 30; with a start already past the difference is negative and not even 0 is offered. A
// repeating task gets the full list whatever its start.
QList<qint64> ReminderPickerViewController::offeredOffsets(const QVDate &start, const QVDate &now, bool repeats)
{
    if (repeats)
        return standardOffsets();
    QList<qint64> offered;
    if (start.isNull())
        return offered;
    // Whole days by the calendar, as the reminders made from the offsets are.
    const double minutes = QVDateCalendarSecondsBetween(now, start) / 60.0;
    for (qint64 offset : standardOffsets()) {
        if (minutes >= double(offset))
            offered.append(offset);
    }
    return offered;
}

// Turns the stored times of relative reminders back into minutes before the start. For a start at
// 10:00 and a reminder at 9:30 the difference is -1800 seconds, which gives 30. A reminder after
// the start gives a negative offset, and equal offsets are both kept.
QList<qint64> ReminderPickerViewController::chosenOffsets(const Task &task)
{
    QList<qint64> chosen;
    const QVDate start = task.startAt();
    if (start.isNull())
        return chosen;
    for (const ReminderPtr &reminder : task.reminders()) {
        if (reminder && reminder->isRelative() && reminder->time().isValid())
            chosen.append(qint64(std::trunc(-QVDateCalendarSecondsBetween(start, reminder->time()) / 60.0)));
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// Appends chosen offsets that are not on offer, so an existing reminder stays visible and can be
// unticked. Offered 0, 10, 15 with chosen 5, 10 gives 0, 10, 15, 5.
QList<qint64> ReminderPickerViewController::shownOffsets(const QList<qint64> &offered, const QList<qint64> &chosen)
{
    QList<qint64> shown = offered;
    for (qint64 offset : chosen) {
        if (!shown.contains(offset))
            shown.append(offset);
    }
    return shown;
}

// Rounds down to a whole minute, so 90 seconds becomes 60. A null date comes back unchanged.
QVDate ReminderPickerViewController::cutToMinute(const QVDate &date)
{
    if (date.isNull())
        return date;
    return QVDate::fromTimeIntervalSince1970(std::floor(date.timeIntervalSince1970() / 60.0) * 60.0);
}

// Both sides are cut to the minute, so at 10:30:40 a reminder for 10:30:00 does not yet count as
// past. Reminders of a repeating task are never past here.
bool ReminderPickerViewController::isPastReminder(const Task &task, const QVDate &time, const QVDate &now)
{
    return !task.hasRepeater() && time.isValid() && QVDate::isBefore(cutToMinute(time), cutToMinute(now));
}

bool ReminderPickerViewController::hasPastReminder(const Task &task, const QVDate &now)
{
    for (const ReminderPtr &reminder : task.reminders()) {
        if (reminder && isPastReminder(task, reminder->time(), now))
            return true;
    }
    return false;
}

ReminderPickerViewController::ReminderPickerViewController(QObject *parent)
{
    setParent(parent);
    QWidget *root = view();
    m_tableView = new QTableView(root);
    m_model = new QStandardItemModel(this);
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(new QVReminderPickerCell(this, m_tableView));
    configurePickerList(m_tableView, RowHeight);
    m_tableView->setFixedHeight(ListHeightWithAddButton);
    m_addButton = new QPushButton(QVLocalizedString("add_reminder"), root);
    // The button stays pressed while the add picker is open; the paths that close or fail to open
    // the picker must release it again.
    m_addButton->setCheckable(true);
    m_addButton->setAutoDefault(false);
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        // A second click on the button closes the add picker (cancels).
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        if (m_addPicker && manager.currentChildViewController() == m_addPicker && manager.childPopWindow()
            && manager.childPopWindow()->isVisible())
            manager.dismissChildPopupWindow();
        else
            showMenu();
    });
    // A list without rows says so in its first row's place.
    m_emptyNote = new QLabel(QVLocalizedString(lskey_no_reminders), m_tableView->viewport());
    m_emptyNote->setObjectName(QStringLiteral("emptyNote"));
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setFixedHeight(RowHeight);
    QFont noteFont = m_emptyNote->font();
    noteFont.setPixelSize(13);
    m_emptyNote->setFont(noteFont);
    QPalette notePalette = m_emptyNote->palette();
    notePalette.setColor(QPalette::WindowText, KWColorFromRGB(0x808080));
    m_emptyNote->setPalette(notePalette);
    // Lets clicks on the note fall through to the table's viewport beneath it.
    m_emptyNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyNote->hide();
    auto *noteLayout = new QVBoxLayout(m_tableView->viewport());
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->addWidget(m_emptyNote, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 4, 0, 6);
    layout->setSpacing(6);
    layout->addWidget(m_tableView);
    layout->addWidget(m_addButton, 0, Qt::AlignHCenter);
    root->resize(240, root->sizeHint().height());
    // The filter watches for the view being hidden, which is what triggers the save.
    root->installEventFilter(this);
}

// Removes the filter before the base class is torn down, so hiding the view during destruction
// does not come back to this object and pending changes are not saved.
ReminderPickerViewController::~ReminderPickerViewController()
{
    if (view())
        view()->removeEventFilter(this);
}

void ReminderPickerViewController::prepareReminderView()
{
    const bool repeats = [this] {
        const TaskPtr task = m_task.lock();
        return task && task->hasRepeater();
    }();
    m_addButton->setVisible(!repeats);
    m_tableView->setFixedHeight(repeats ? ListHeightWithoutAddButton : ListHeightWithAddButton);
    view()->resize(view()->width(), view()->layout()->sizeHint().height());
}

// Reloads the working lists from the task and discards unsaved edits.
void ReminderPickerViewController::initBinding()
{
    const TaskPtr task = m_task.lock();
    const QVDate now = QVDate::now();
    m_relReminders.clear();
    m_selectedRelReminders.clear();
    m_showRelReminders.clear();
    m_absReminders.clear();
    m_selectedRow = -1;
    prepareReminderView();
    if (task && task->startAt().isValid()) {
        const QVDate start = task->startAt();
        // m_date is the time the add picker opens with: five minutes before the start, such as
        // 14:55 for 15:00, or the next full hour when the start has passed or is missing.
        m_date = QVDate::isBefore(start, now) ? now.nextIntegralHour() : start.addSomeMinites(-5);
        m_relReminders = offeredOffsets(start, now, task->hasRepeater());
        m_selectedRelReminders = chosenOffsets(*task);
        m_showRelReminders = shownOffsets(m_relReminders, m_selectedRelReminders);
    } else {
        m_date = now.nextIntegralHour();
    }
    // Absolute reminders are listed only for a task without a repeat, matching the add button,
    // which is hidden for repeating tasks.
    if (task && !task->hasRepeater()) {
        for (const ReminderPtr &reminder : task->reminders()) {
            if (reminder && reminder->isAbsolute())
                m_absReminders.append(reminder->time());
        }
    }
    m_hasChangedReminder = false;
    m_addButton->setChecked(false);
    reloadData();
}

// Rows map to absolute times first, then to offsets: with two absolute reminders, row 3 is the
// offset at index 1. The offset is in minutes and the formatter is given seconds.
QString ReminderPickerViewController::titleForRow(int row) const
{
    if (isAbsoluteRow(row))
        return m_absReminders.at(row).stringWithFormat(QVSettings::getDateFormatYearMonthDayHourMinute());
    const int rel = row - int(m_absReminders.size());
    if (rel < 0 || rel >= m_showRelReminders.size())
        return {};
    return QVDate::timeIntervalToFmtString(double(m_showRelReminders.at(rel)) * 60.0);
}

bool ReminderPickerViewController::isRowChecked(int row) const
{
    // An absolute reminder has a row only while it is chosen, since unticking removes it.
    if (isAbsoluteRow(row))
        return true;
    const int rel = row - int(m_absReminders.size());
    return rel >= 0 && rel < m_showRelReminders.size() && m_selectedRelReminders.contains(m_showRelReminders.at(rel));
}

bool ReminderPickerViewController::isPastRow(int row) const
{
    const TaskPtr task = m_task.lock();
    if (!task)
        return false;
    if (isAbsoluteRow(row))
        return isPastReminder(*task, m_absReminders.at(row), QVDate::now());
    const int rel = row - int(m_absReminders.size());
    if (rel < 0 || rel >= m_showRelReminders.size() || task->startAt().isNull())
        return false;
    // Uses the same calendar arithmetic as save, so the time judged here is the one that would be
    // stored.
    const QVDate time = QVDateAddingCalendarSeconds(task->startAt(), -double(m_showRelReminders.at(rel)) * 60.0);
    return isPastReminder(*task, time, QVDate::now());
}

void ReminderPickerViewController::reloadData()
{
    // Clearing the model also drops the table's selection; m_selectedRow survives as the fallback
    // for toggleState.
    m_model->clear();
    for (int row = 0; row < numberOfRows(); ++row) {
        auto *item = new QStandardItem(titleForRow(row));
        item->setData(isRowChecked(row) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        if (isPastRow(row))
            item->setData(KWColorRed(), Qt::ForegroundRole);
        // The item is not user checkable, so ticks change through the cell's mouse handling and
        // not through Qt's own.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_model->appendRow(item);
    }
    if (m_selectedRow >= numberOfRows())
        m_selectedRow = -1;
    m_emptyNote->setVisible(numberOfRows() == 0);
}

void ReminderPickerViewController::selectRow(int row)
{
    m_selectedRow = row;
    m_tableView->selectRow(row);
}

// Counts chosen reminders of both kinds; offsets shown but unticked do not use up the limit.
bool ReminderPickerViewController::isFull() const
{
    return m_absReminders.size() + m_selectedRelReminders.size() >= MaxReminders;
}

void ReminderPickerViewController::alertLimit()
{
    QVAlertUtils::alertWithMessage(
        QVStringWithFormat(QVLocalizedString("limits_reminders_max_count_formatter"), {MaxReminders}));
}

void ReminderPickerViewController::toggleState(bool checked)
{
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? m_selectedRow : selected.first().row();
    if (row < 0 || row >= numberOfRows())
        return;
    if (isAbsoluteRow(row)) {
        // Removes the reminder whatever checked says, and the rows below move up by one.
        m_absReminders.removeAt(row);
    } else {
        const qint64 offset = m_showRelReminders.at(row - int(m_absReminders.size()));
        if (checked) {
            // A reminder before now would never remind: refused, as the add picker refuses a
            // time before now.
            if (isPastRow(row)) {
                // The lists are unchanged, so reloading shows the box unticked again.
                reloadData();
                return;
            }
            if (isFull()) {
                alertLimit();
                reloadData();
                return;
            }
            if (!m_selectedRelReminders.contains(offset))
                m_selectedRelReminders.append(offset);
        } else {
            // removeAll clears repeated entries too, as chosenOffsets may return the same offset
            // twice. The offset stays in m_showRelReminders, so its row remains and can be ticked
            // again.
            m_selectedRelReminders.removeAll(offset);
        }
    }
    m_hasChangedReminder = true;
    reloadData();
}

void ReminderPickerViewController::showMenu()
{
    m_addButton->setChecked(true);
    if (isFull()) {
        m_addButton->setChecked(false);
        alertLimit();
        return;
    }
    // The picker is created on first use and then reused, so its minimum date and its date are set
    // on each opening.
    if (!m_addPicker) {
        m_addPicker = new QVDateTimePickerViewController(QVDateTimePickerViewController::DateAndTime, this);
        m_addPicker->setDelegate(this);
        m_addPicker->view()->installEventFilter(this);
    }
    m_addPicker->updateMinDate(QVDate::now());
    m_addPicker->setDate(m_date);
    if (!QVDropWindowManager::sharedInstance().popupChildViewController(m_addPicker, m_addButton))
        m_addButton->setChecked(false);
}

void ReminderPickerViewController::datetimePickerDidPickDate(KWViewController *picker, const QVDate &date)
{
    if (picker == m_addPicker)
        addReminder(date);
}

// Adds the time cut to the minute, which lets the duplicate test match times picked within the
// same minute. A null or duplicate date changes nothing, but the picker still closes. The limit is
// not tested here, because showMenu does so before opening the picker.
void ReminderPickerViewController::addReminder(const QVDate &date)
{
    const QVDate minute = cutToMinute(date);
    if (minute.isValid() && !m_absReminders.contains(minute)) {
        m_absReminders.append(minute);
        m_hasChangedReminder = true;
        reloadData();
    }
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    if (m_addPicker && manager.currentChildViewController() == m_addPicker)
        manager.dismissChildPopupWindow();
    m_addButton->setChecked(false);
}

// Replaces the task's whole reminder list with new objects under new uuids, relative ones first.
// An offset of 30 with a start at 10:00 is stored as the time 9:30. Without a valid start no
// relative reminders are written, and without a change the task keeps its existing reminders.
void ReminderPickerViewController::save(const TaskPtr &task)
{
    if (!m_hasChangedReminder || !task)
        return;
    QList<ReminderPtr> reminders;
    const QVDate start = task->startAt();
    if (start.isValid()) {
        for (qint64 offset : m_selectedRelReminders) {
            ReminderPtr reminder = Reminder::initWithDefault();
            reminder->setUuid(createUUID());
            reminder->setRelativeReminder();
            reminder->setTime(cutToMinute(QVDateAddingCalendarSeconds(start, -double(offset) * 60.0)));
            reminders.append(reminder);
        }
    }
    for (const QVDate &date : m_absReminders) {
        ReminderPtr reminder = Reminder::initWithDefault();
        reminder->setUuid(createUUID());
        reminder->setAbsoluteReminder();
        reminder->setTime(cutToMinute(date));
        reminders.append(reminder);
    }
    task->setReminders(reminders);
    // The task now holds what the list shows: a second save writes nothing new.
    m_hasChangedReminder = false;
}

bool ReminderPickerViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        if (watched == view()) {
            // The popup closes (also on an outside click or Escape): the working copy gets the list.
            save(m_task.lock());
        } else if (m_addPicker && watched == m_addPicker->view()) {
            // Covers the ways the add picker can be hidden without a date having been picked.
            m_addButton->setChecked(false);
        }
    }
    // The event is passed on after the save, so hiding proceeds as usual.
    return KWViewController::eventFilter(watched, event);
}
