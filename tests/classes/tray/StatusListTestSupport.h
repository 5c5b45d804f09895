#pragma once

// Helpers of the tests of the tray popup's Today list: tasks started before today, this morning
// and this afternoon (the rule store fixes the clock), a source of given tasks, recorded links
// and completions, the table's rows as text, and the popup around the list as the tray item
// builds it.

#include "ListPageTestSupport.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "QVListCellDelegate.h"
#include "QVStatusListActions.h"
#include "QVTableFlatModel.h"
#include "QVTableView.h"
#include "StatusTaskListViewController.h"

#include <QAbstractButton>
#include <QTest>

namespace StatusListTest {

// The clock of every test is fixed at 14 Dec 2026 10:30 (UTC): "E" tasks started yesterday
// (Earlier), "M" this morning (Morning), "A" this afternoon (Afternoon).
inline QVDate startFor(QChar band)
{
    switch (band.unicode()) {
    case 'E':
        return RuleTest::localDate(2026, 12, 13, 9);
    case 'M':
        return RuleTest::localDate(2026, 12, 14, 9);
    default:
        return RuleTest::localDate(2026, 12, 14, 15);
    }
}

// Tasks named by their band and number: "M1" starts this morning.
inline TaskPtr todayTask(const QString &name)
{
    auto task = std::make_shared<Task>();
    task->setUuid(QStringLiteral("T-") + name);
    task->setTitle(name);
    task->setStoredAttribute(QVTaskAttributePlan);
    task->setStartAt(startFor(name.at(0)));
    task->setAllday(false);
    task->setCreated(RuleTest::localDate(2026, 12, 1));
    return task;
}

inline TaskPtr storedTodayTask(const QString &name)
{
    auto task = std::make_shared<Task>();
    task->setTitle(name);
    task->setAttribute(QVTaskAttributePlan);
    task->setStartAt(startFor(name.at(0)));
    task->setAllday(false);
    return QVBizTask::sharedInstance().save(task) ? task : nullptr;
}

// Today's tasks given by the test.
class TodaySource : public ListPageTest::FixedSource
{
public:
    QList<QVObjectPtr> tasks;
    QList<QVObjectPtr> tasksForStatusItem() const override { return tasks; }
};

class RecordingActions : public QVStatusListActions
{
public:
    QStringList calls;
    void openNextBox() override { calls << "next"; }
    void showSmartAdd() override { calls << "quick add"; }
    void taskCompleted(const std::shared_ptr<Task> &task) override { calls << "completed " + task->title(); }
};

// The table's rows as it shows them: "[Morning]" for a header, else the task's title.
inline QStringList tableRows(const QVTableView &table)
{
    QStringList rows;
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        const QModelIndex index = table.model()->index(row, 0);
        rows << (index.data(QVTableRoles::IsHeaderRole).toBool() ? "[" + index.data().toString() + "]"
                                                                 : index.data().toString());
    }
    return rows;
}

// The popup around the list, as the tray item builds it: a frameless window holding the view.
struct Popup
{
    QWidget owner{nullptr, Qt::Window | Qt::FramelessWindowHint};
    RecordingActions actions;
    StatusTaskListViewController list;

    explicit Popup(const QVListItemSource *source = nullptr)
        : list(source)
    {
        list.view()->setParent(&owner);
        list.view()->move(0, 0);
        owner.resize(list.view()->size());
        list.setActions(&actions);
        list.setOwnerWindow(&owner);
    }
    void show(int y)
    {
        owner.move(100, y);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
    }
    QVTableView &table() { return *list.tableView(); }
    // The centre of the check box of the task at the row, in the table's viewport.
    QPoint checkBox(qint64 row)
    {
        const QVCellLayout layout = QVListCellDelegate::layoutOfRow(&table(), &list, *list.rowIndexToIndexPath(row));
        const QVCellElement *box = layout.find(QVCellElementKind::CheckBox);
        return box ? box->frame.center().toPoint() : QPoint(-1, -1);
    }
    void click(const QPoint &at) { QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, at); }
};

inline TaskPtr reread(const TaskPtr &task)
{
    return QVDatabase::current()->dbTask().findById(task->uuid(), QString());
}

} // namespace StatusListTest
