#pragma once

#include "QVObject.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class Task;

// The switchboard between the windows that show the same items: the main window and the daily
// plan, review and performance windows. A window controller that changed an item calls
// itemChangedInWindowController with itself as sender; every other registered controller that
// is a QVItemUpdateDelegate gets didUpdateItem, synchronously, in the order main, plan, review,
// performance. Changes made outside any window (quick add, an edit announced by the rule
// services) reach all of them.
//
// It also answers a column added to the task or project table by a schema upgrade: the server
// is asked again for the data the new column holds, and for the account's information.
// The program uses shared(); the window controllers register as they are made. Main thread only.
class QVChangeBroadcast : public QObject
{
    Q_OBJECT
public:
    enum Slot { MainWindow, PlanWindow, ReviewWindow, PerformanceWindow, SlotCount };

    // Starts observing the edit announcements and the column notice.
    explicit QVChangeBroadcast(QObject *parent = nullptr);
    // The program's switchboard, made on first use.
    static QVChangeBroadcast &shared();

    // The controller of a window (not owned; forgotten when destroyed). A new one replaces the
    // previous controller of its slot.
    void setWindowController(Slot slot, QObject *controller);
    QObject *windowController(Slot slot) const;

    // The controllers that hear a change made by `sender` (none: a change outside any window).
    QList<QObject *> recipientsOf(const QObject *sender) const;
    void itemChangedInWindowController(const QVObjectPtr &item, const QObject *sender);
    // Quick add stored a task.
    void smartAddDidAddTask(const std::shared_ptr<Task> &task);

    // The observers, public for the tests.
    void didEditObject(const QVariantMap &userInfo);
    void onDatabaseColumnChanged(const QVariantMap &userInfo);

private:
    QPointer<QObject> m_controllers[SlotCount];
};
