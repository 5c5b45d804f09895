/*
 * Drives the repeat editor from the selection of a five-row table: a new selection hands the rule
 * to the detail controller, prepares it for that row and opens it as the child popup. The list and
 * the detail share one rule object, so a reset made here is what the detail works on. Two flags
 * tell the selection handler why a change came: one makes it ignore the clearing done on opening,
 * the other keeps the stored rule from being reset. A saved rule is reported back to the delegate.
 */
#include "QVRepeatModeViewController.h"

#include "KWColor.h"
#include "KWImage.h"
#include "KXMoveableWindow.h"
#include "QVDropWindowManager.h"
#include "QVLocalizedString.h"
#include "QVPickerList.h"
#include "QVRepeatDetailViewController.h"
#include "QVSelectionRowView.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>

// The five mode titles.
class QVRepeatModeModel : public QAbstractListModel
{
public:
    explicit QVRepeatModeModel(QVRepeatModeViewController *picker)
        : QAbstractListModel(picker)
        , m_picker(picker)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : QVRepeatModeViewController::RowCount;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid())
            return m_picker->titleForRow(index.row());
        return {};
    }

private:
    QVRepeatModeViewController *m_picker;
};

namespace {

// A row: its title and the triangle that leads on to the detail.
class RepeatModeRowView : public QVSelectionRowView
{
public:
    using QVSelectionRowView::QVSelectionRowView;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect rowRect = drawRowBackground(painter, option, index);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        const QPixmap triangle = KWImage::imageNamed(QStringLiteral("icon-right-triangle"),
                                                     painter->device()->devicePixelRatioF());
        // For a row rect 150 wide starting at 0, right() is 149: the triangle covers 133 to 141
        // and the title below ends at 127, so a long title does not run into it.
        painter->drawPixmap(QRect(rowRect.right() - 16, rowRect.center().y() - 4, 9, 9), triangle);
        QFont font = option.font;
        font.setPixelSize(13);
        painter->setFont(font);
        painter->setPen(selected ? KWColorWhite() : KWColorFromRGB(0x111111));
        painter->drawText(rowRect.adjusted(12, 0, -22, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} // namespace

QVRepeatModeViewController::QVRepeatModeViewController(QObject *parent)
{
    setParent(parent);
    view()->setObjectName(QStringLiteral("QVRepeatModeViewController"));
    // The order of the keys is the row number that prepareDetailForRow() switches on and
    // initOldRepeater() answers; the three must change together.
    for (const char *key : {"repeater_daily", "repeater_weekly", "repeater_weekday", "repeater_monthly", "repeater_yearly"})
        m_titles.append(QVLocalizedString(key));

    m_table = new KWTableView(view());
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setDelegate(this);
    m_model = new QVRepeatModeModel(this);
    m_table->setModel(m_model);
    // A view does not own its item delegate, so the table is made its parent.
    m_table->setItemDelegate(new RepeatModeRowView(m_table));
    configurePickerList(m_table, RowHeight);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setGeometry(0, 0, 150, RowHeight * RowCount);
    view()->resize(150, RowHeight * RowCount);
    // Setting a model gives the view a new selection model, so this connection has to come after
    // setModel().
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QVRepeatModeViewController::tableViewSelectionDidChange);

    m_detail = new QVRepeatDetailViewController(this);
    m_detail->setOwnerViewCtrl(this);
}

QVRepeatModeViewController::~QVRepeatModeViewController()
{
    // The table goes with the view: it must not call back into a dead list.
    m_table->setDelegate(nullptr);
    disconnect(m_table->selectionModel(), nullptr, this, nullptr);
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    // The detail is a child object and still alive here, so its popup can be closed before it is
    // destroyed. Another controller's popup is left open.
    if (manager.currentChildViewController() == m_detail)
        manager.dismissChildPopupWindow();
}

void QVRepeatModeViewController::setTask(const TaskPtr &task)
{
    m_detail->setTask(task);
}

void QVRepeatModeViewController::setRepeater(const LegacyRepeaterPtr &repeater)
{
    m_repeater = repeater;
    m_detail->setRepeater(repeater);
}

void QVRepeatModeViewController::initRepeatUI()
{
    m_detail->initRepeatUI();
}

void QVRepeatModeViewController::updateRepeaterSettingsView()
{
    m_detail->setRepeater(m_repeater);
    const qint64 row = m_detail->initOldRepeater();
    // A row still selected from the last opening would give no selectionChanged when selected
    // again, and the detail would be neither prepared nor shown.
    if (m_table->selectionModel()->hasSelection()) {
        m_isDeselecting = true;
        m_table->clearSelection();
        m_isDeselecting = false;
    }
    if (row < 0) {
        // A rule of no row shows no mode: any choice is then a new one.
        m_selectedRow = -1;
        return;
    }
    // select() runs the handler before it returns, so the flag covers just this change: the detail
    // opens on the stored rule with its fields kept.
    m_isSelectingDefault = true;
    m_table->selectionModel()->select(m_model->index(int(row), 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_isSelectingDefault = false;
}

void QVRepeatModeViewController::tableViewSelectionDidChange()
{
    if (m_isDeselecting) {
        m_isDeselecting = false;
        return;
    }
    // An empty selection counts as row -1. With row 1 chosen and clicked again, the clearing
    // arrives as -1 and is recorded; the table then selects 1, which differs from -1, so the rule
    // is reset and prepared anew.
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    const qint64 row = selected.isEmpty() ? -1 : selected.first().row();
    if (!m_isSelectingDefault && row != m_selectedRow) {
        // A new choice starts from that mode's defaults.
        if (!m_repeater)
            m_repeater = std::make_shared<LegacyRepeater>();
        // The rule is emptied in place, not replaced, because the detail may already hold this
        // object.
        m_repeater->setMode({});
        m_repeater->setReptMonth({});
        m_repeater->setDate({});
        m_repeater->setDay({});
        m_repeater->setReptWeek({});
        m_repeater->setCycle(1);
        m_repeater->setEndsOn(m_detail->untilCheckBox()->isChecked() ? m_detail->untilDate() : QVDate());
        // The interval shown is the rule's.
        const QSignalBlocker quiet(m_detail->cycleField());
        m_detail->cycleField()->setText(QStringLiteral("1"));
    }
    // The rule may have just been created above, so the detail must receive it before it is
    // prepared.
    m_detail->setRepeater(m_repeater);
    m_selectedRow = row;
    m_detail->deselectAllWeekdays();
    prepareDetailForRow(row);
    // The cast gives null when the owner is gone or is not such a delegate.
    QVDropWindowManager::sharedInstance().popupChildViewController(
        m_detail, view(), dynamic_cast<KXMoveableWindowDelegate *>(m_ownerWindowCtrl.data()));
}

void QVRepeatModeViewController::prepareDetailForRow(qint64 row)
{
    switch (row) {
    case 0: m_detail->prepareViewForDaily(); break;
    case 1: m_detail->prepareViewForWeekly(); break;
    case 2: m_detail->prepareViewForWeekday(); break;
    case 3: m_detail->prepareViewForMonth(); break;
    case 4: m_detail->prepareViewForYearly(); break;
    // Row -1, no selection, ends here and leaves the detail's controls unprepared.
    default: break;
    }
}

void QVRepeatModeViewController::tableViewClickNomalRow(KWTableView *table, const QList<int> &rows)
{
    // Clicking the chosen mode clears it first, so the table's own selection starts it afresh.
    if (!rows.isEmpty() && table->selectionModel()->isRowSelected(rows.last(), {}))
        table->clearSelection();
}

void QVRepeatModeViewController::repeatDidSave()
{
    if (m_delegate)
        m_delegate->repeatPickerDidEditRepeater(this);
}
