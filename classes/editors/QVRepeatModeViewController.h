#pragma once

#include "KWTableView.h"
#include "KWViewController.h"
#include "QVTaskEditParts.h"

#include <QPointer>
#include <QStringList>

class QVRepeatDetailViewController;
class QVRepeatModeModel;

// The repeat editor's first popup: five modes (daily, weekly, every weekday, monthly, yearly).
// Choosing one resets the shared rule to that mode's defaults (an end date survives while the
// detail's until box is on), prepares the detail and shows it as the second popup to the right.
// Opening shows the stored rule's mode without resetting it; clicking the chosen mode again
// starts it afresh. Main thread only.
class QVRepeatModeViewController : public KWViewController, public KWTableViewDelegate, public QVRepeatPicker
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;
    static constexpr int RowCount = 5;

    explicit QVRepeatModeViewController(QObject *parent = nullptr);
    ~QVRepeatModeViewController() override;

    // ---- QVRepeatPicker ----
    KWViewController *viewController() override { return this; }
    void setDelegate(QVRepeatPickerDelegate *delegate) override { m_delegate = delegate; }
    void setOwnerWindowCtrl(QObject *owner) override { m_ownerWindowCtrl = owner; }
    void setTask(const TaskPtr &task) override;
    void setRepeater(const LegacyRepeaterPtr &repeater) override;
    void initRepeatUI() override;
    void updateRepeaterSettingsView() override;

    // The detail saved the rule into the task.
    void repeatDidSave();

    QVRepeatDetailViewController *detailController() const { return m_detail; }
    LegacyRepeaterPtr repeater() const { return m_repeater; }
    KWTableView *tableView() const { return m_table; }
    QString titleForRow(int row) const { return m_titles.value(row); }
    // The row last handled (0 at first, -1 for none).
    qint64 selectedRow() const { return m_selectedRow; }

    void tableViewClickNomalRow(KWTableView *table, const QList<int> &rows) override;

private:
    void tableViewSelectionDidChange();
    void prepareDetailForRow(qint64 row);

    QStringList m_titles;
    KWTableView *m_table = nullptr;
    QVRepeatModeModel *m_model = nullptr;
    QVRepeatDetailViewController *m_detail = nullptr;
    LegacyRepeaterPtr m_repeater;
    qint64 m_selectedRow = 0;
    bool m_isDeselecting = false;
    bool m_isSelectingDefault = false;
    QVRepeatPickerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_ownerWindowCtrl;
};
