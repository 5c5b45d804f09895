/*
 * Shows the boxes a task or project can be moved to as a short table and tells a delegate which
 * one is picked. A reload works out the row count, the present box and the view's height from the
 * item held; the table then reads each row back from the picker, shifted by one entry when Inbox
 * is left out. A mouse click and the Enter key both end in a change of selection, the one place
 * that calls the delegate, while the arrow keys only move a highlight. The functions at the end
 * turn a pick into either a request for a start date or a direct change of the item.
 */
#include "QVBoxPickerViewController.h"

#include "KWColor.h"
#include "KWImage.h"
#include "QVGlobalData.h"
#include "QVLocalizedString.h"
#include "QVPickerList.h"
#include "QVDateTimePickerViewController.h"
#include "QVSelectionRowView.h"
#include "StartTimeValue.h"

#include <QAbstractListModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QVBoxLayout>

// The table's rows, read from the picker.
class QVBoxPickerModel : public QAbstractListModel
{
public:
    explicit QVBoxPickerModel(QVBoxPickerViewController *picker)
        : QAbstractListModel(picker)
        , m_picker(picker)
    {
    }
    // The count stays as the last reload left it, so the view sees it change only inside a model
    // reset.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid())
            return m_picker->nameForRow(index.row());
        return {};
    }
    void reload()
    {
        // Counting the rows also resizes the picker's view and sets its selected box back to the
        // present one, so a reload does more than refresh the names.
        beginResetModel();
        m_rows = m_picker->numberOfRows();
        endResetModel();
    }

private:
    QVBoxPickerViewController *m_picker;
    int m_rows = 0;
};

// A row: the check of the present (or pressed) box, the name, and the triangle of the rows that
// lead on to a date or time.
class QVBoxPickerRowView : public QVSelectionRowView
{
public:
    QVBoxPickerRowView(QVBoxPickerViewController *picker, QAbstractItemView *view)
        : QVSelectionRowView(view)
        , m_picker(picker)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect rowRect = drawRowBackground(painter, option, index);
        const bool selected = option.state & QStyle::State_Selected;
        const int row = index.row();
        painter->save();
        QString check;
        // A row not selected gets the check when its box is the one last picked, or the item's
        // present box after a reload.
        if (selected)
            check = QStringLiteral("icon-dropdown-checked-sel");
        else if (m_picker->boxTypeForRow(row) == m_picker->selectedBoxType())
            check = QStringLiteral("icon-dropdown-checked-ori");
        if (!check.isEmpty()) {
            const QPixmap image = KWImage::imageNamed(check, painter->device()->devicePixelRatioF());
            painter->drawPixmap(QRect(rowRect.x() + 6, rowRect.center().y() - 5, 12, 12), image);
        }
        if (m_picker->rowShowsTriangle(row)) {
            const QPixmap image = KWImage::imageNamed(QStringLiteral("icon-right-triangle"),
                                                      painter->device()->devicePixelRatioF());
            painter->drawPixmap(QRect(rowRect.right() - 16, rowRect.center().y() - 4, 9, 9), image);
        }
        QFont font = option.font;
        font.setPixelSize(13);
        painter->setFont(font);
        painter->setPen(selected ? KWColorWhite() : KWColorFromRGB(0x111111));
        // The text keeps clear of both images: in a row 140 wide starting at 0 the check covers 6
        // to 17, the text runs from 24 to 117 and the triangle starts at 123.
        painter->drawText(rowRect.adjusted(24, 0, -22, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          m_picker->nameForRow(row));
        painter->restore();
    }

private:
    QVBoxPickerViewController *m_picker;
};

QVBoxPickerViewController::QVBoxPickerViewController(QObject *parent)
{
    setParent(parent);
    // The order matters: Inbox must come first, because leaving it out means starting one entry
    // later, and a project's four rows are the entries right after it, Today to Scheduled.
    const std::pair<qint32, const char *> boxes[] = {
        {QVBoxTypeInbox, "inbox"},         {QVBoxTypeToday, "today"},     {QVBoxTypeNext, "next"},
        {QVBoxTypeTomorrow, "tomorrow"},   {QVBoxTypeScheduled, "scheduled"},
        {QVBoxTypeSomeday, "someday"},     {QVBoxTypeWaiting, "waiting"},
    };
    for (const auto &[type, key] : boxes)
        m_items.append({QVLocalizedString(key), type});

    m_tableView = new KWTableView(view());
    m_tableView->setDelegate(this);
    m_model = new QVBoxPickerModel(this);
    m_tableView->setModel(m_model);
    m_rowView = new QVBoxPickerRowView(this, m_tableView);
    m_tableView->setItemDelegate(m_rowView);
    configurePickerList(m_tableView, RowHeight);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    // Connected after setModel, which gives the table a new selection model; a connection made
    // earlier would stay on the old one.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QVBoxPickerViewController::selectionDidChange);
    view()->resize(140, RowHeight * int(m_items.size()));
}

QVBoxPickerViewController::~QVBoxPickerViewController()
{
    // The table goes with the view, possibly later: it must not call back into a dead picker.
    m_tableView->setDelegate(nullptr);
    disconnect(m_tableView->selectionModel(), nullptr, this, nullptr);
}

// Holding a task lets go of the project and the other way round, so at most one is set. The rows
// follow at the next reloadData.
void QVBoxPickerViewController::setData(const TaskPtr &task)
{
    m_task = task;
    m_project.reset();
}

void QVBoxPickerViewController::setData(const ProjectPtr &project)
{
    m_project = project;
    m_task.reset();
}

void QVBoxPickerViewController::setHasProject(bool hasProject)
{
    // The flag is stored first because hideInbox counts and numbers the rows through skipsInbox,
    // which reads it.
    m_hasProject = hasProject;
    if (hasProject)
        hideInbox();
}

void QVBoxPickerViewController::setHasGoal(bool hasGoal)
{
    m_hasGoal = hasGoal;
    if (hasGoal)
        hideInbox();
}

bool QVBoxPickerViewController::skipsInbox() const
{
    if (m_project.lock())
        return true;
    const TaskPtr task = m_task.lock();
    return m_hasProject || m_hasGoal || (task && !task->projectId().isEmpty());
}

// The item is held weakly: once it is gone, or when none was set, the answer is QVBoxTypeNone.
qint32 QVBoxPickerViewController::presentBoxType() const
{
    const bool tomorrowHidden = QVGlobalData::sharedInstance().isTomorrowHidden();
    if (const ProjectPtr project = m_project.lock())
        return project->getBoxType(tomorrowHidden);
    if (const TaskPtr task = m_task.lock())
        return task->getBoxType(tomorrowHidden);
    return QVBoxTypeNone;
}

int QVBoxPickerViewController::numberOfRows()
{
    m_selectedBoxType = presentBoxType();
    // A project gets Today, Next, Tomorrow and Scheduled; a task gets all seven boxes, or six
    // without Inbox.
    const int count = m_project.lock() ? 4 : (skipsInbox() ? 6 : 7);
    view()->resize(view()->width(), count * RowHeight);
    m_rowCount = count;
    return count;
}

qint32 QVBoxPickerViewController::boxTypeForRow(int row) const
{
    // Row 3 is Tomorrow while Inbox is shown, but Scheduled (entry 4) once it is left out.
    const int index = row + (skipsInbox() ? 1 : 0);
    return index >= 0 && index < m_items.size() ? m_items.at(index).boxType : qint32(QVBoxTypeNone);
}

QString QVBoxPickerViewController::nameForRow(int row) const
{
    const int index = row + (skipsInbox() ? 1 : 0);
    return index >= 0 && index < m_items.size() ? m_items.at(index).boxName : QString();
}

bool QVBoxPickerViewController::rowShowsTriangle(int row) const
{
    const qint32 type = boxTypeForRow(row);
    if (type == QVBoxTypeScheduled)
        return true;
    const TaskPtr task = m_task.lock();
    // Today leads on only for a task with a time of day, the same case in which
    // QVBoxPickAnswer::forTask asks for a start.
    return type == QVBoxTypeToday && task && !task->allday();
}

void QVBoxPickerViewController::reloadData()
{
    // Clearing reaches selectionDidChange with no rows, which it ignores, so the delegate hears
    // nothing. The key row is checked after the reload, against the new row count.
    m_tableView->selectionModel()->clearSelection();
    m_model->reload();
    if (m_keySelectedRow != NoRow && m_keySelectedRow >= 0 && m_keySelectedRow < m_rowCount)
        m_rowView->highlightBgColorForKeySelection(int(m_keySelectedRow));
    m_tableView->viewport()->update();
}

void QVBoxPickerViewController::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Selecting the row already selected emits no change, so the delegate is not told again until
    // reloadData has cleared the selection.
    m_tableView->selectionModel()->select(m_model->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void QVBoxPickerViewController::selectionDidChange()
{
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    m_selectedBoxType = boxTypeForRow(rows.first().row());
    m_tableView->viewport()->update();
    if (QVBoxPickerViewDelegate *delegate = m_delegate.get())
        delegate->boxPickerDidSelectBox(this, m_selectedBoxType);
}

void QVBoxPickerViewController::hideInbox()
{
    const qint32 present = presentBoxType();
    m_selectedBoxType = present;
    const TaskPtr task = m_task.lock();
    // The task's own attribute is tested as well, so a task still marked Inbox is moved even when
    // its computed box is a different one. Selecting the row then reports Next to the delegate
    // like a user's pick.
    const bool inInbox = present == QVBoxTypeInbox || (task && task->attribute() == qint32(QVTaskAttributeInbox));
    if (!inInbox)
        return;
    // With the flag set the Inbox row is gone: row 1 is Next.
    m_model->reload();
    selectRow(1);
}

// Callers deal with NoRow and an empty list first; with no rows this would give -1.
qint64 QVBoxPickerViewController::clampedKeyRow() const
{
    if (m_keySelectedRow < 0)
        return 0;
    if (m_keySelectedRow >= m_rowCount)
        return m_rowCount - 1;
    return m_keySelectedRow;
}

void QVBoxPickerViewController::highlightKeyRow(qint64 row)
{
    m_keySelectedRow = row;
    m_rowView->highlightBgColorForKeySelection(int(row));
}

bool QVBoxPickerViewController::tableViewDownArrowKeyPressed()
{
    if (m_rowCount <= 0)
        return true;
    if (m_keySelectedRow == NoRow) {
        highlightKeyRow(0);
        return true;
    }
    // The list may have shrunk since the last key press: row 6 in a list of four counts as row 3,
    // and Down then wraps to row 0.
    const qint64 row = clampedKeyRow();
    m_rowView->restoreBgColorForDeselection();
    highlightKeyRow(row + 1 >= m_rowCount ? 0 : row + 1);
    return true;
}

bool QVBoxPickerViewController::tableViewUpArrowKeyPressed()
{
    if (m_rowCount <= 0)
        return true;
    // With no highlight yet, Up starts at the last row, where Down starts at the first.
    if (m_keySelectedRow == NoRow) {
        highlightKeyRow(m_rowCount - 1);
        return true;
    }
    const qint64 row = clampedKeyRow();
    m_rowView->restoreBgColorForDeselection();
    highlightKeyRow(row <= 0 ? m_rowCount - 1 : row - 1);
    return true;
}

bool QVBoxPickerViewController::tableViewEnterKeyPressedOnRow(KWTableView *table, const QList<int> &rows)
{
    Q_UNUSED(table);
    Q_UNUSED(rows);
    if (m_rowCount <= 0)
        return true;
    // The highlighted row counts, not the rows the table passes in; with no highlight Enter picks
    // the first row.
    selectRow(m_keySelectedRow == NoRow ? 0 : int(clampedKeyRow()));
    return true;
}

// ---- What the editors do with a pick ----

QVBoxPickAnswer QVBoxPickAnswer::forTask(const Task &task, qint32 boxType)
{
    // Boxes that need no date return this answer untouched. A task with a time moved to Today asks
    // for date and time; an all-day one moved to Scheduled asks for a date alone.
    QVBoxPickAnswer answer;
    if (boxType == QVBoxTypeToday && !task.allday())
        answer.pickerTag = QVDateTimePickerViewController::StartAfterTodayTag;
    else if (boxType == QVBoxTypeScheduled)
        answer.pickerTag = QVDateTimePickerViewController::StartDateTag;
    else
        return answer;
    answer.kind = AskForStart;
    answer.dateAndTime = !task.allday();
    return answer;
}

QVBoxPickAnswer QVBoxPickAnswer::forProject(qint32 boxType)
{
    QVBoxPickAnswer answer;
    // Unlike a task, a project moved to Today is never asked for a start.
    if (boxType == QVBoxTypeScheduled) {
        answer.kind = AskForStart;
        answer.pickerTag = QVDateTimePickerViewController::StartDateTag;
    }
    return answer;
}

void QVBoxPickAnswer::applyToTask(Task &task, qint32 boxType)
{
    // The new start is worked out from the task as it stands and written back before
    // adjustAfterMove, which therefore runs on the moved task.
    StartTimeValue::timeOfTask(task, boxType).applyToTask(task);
    task.adjustAfterMove();
}

void QVBoxPickAnswer::applyToProject(Project &project, qint32 boxType)
{
    StartTimeValue::timeOfProject(project, boxType).applyToProject(project);
    project.adjustAfterMove();
}
