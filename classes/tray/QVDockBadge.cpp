/*
 * Counts the tasks of the chosen categories and shows the number on the desktop launcher over
 * D-Bus. refresh() runs the whole chain: the settings go to count(), its result to label(), and
 * the text to publish(). publish() also keeps the label in a process-wide variable that
 * lastLabel() returns.
 */
#include "QVDockBadge.h"

#include "QVDatabase.h"
#include "QVSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace {
QString g_lastLabel;
}

qint64 QVDockBadge::dueSoonHours(qint64 index)
{
    if (index >= 0 && index <= 4)
        return 24 * (index + 1);
    if (index == 5)
        return 168;
    return 0;
}

qint64 QVDockBadge::count(qint64 mask, qint64 dueSoonIndex)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return 0;
    const QVDBTask &tasks = db->dbTask();
    qint64 n = 0, dueToday = 0, overdue = 0;
    if (mask & MaskInbox)
        n = tasks.countOfTasksInInbox();
    if (mask & MaskToday) {
        n += tasks.countOfTasksInToday();
        dueToday = tasks.countOfDueTasksInToday();
    }
    if (mask & MaskOverdue) {
        overdue = tasks.countOfTasksOverdueInHours(0);
        // Takes out Today's due tasks before adding the overdue ones, so they are not counted
        // twice: 5 in Today with 2 due, and 3 overdue, give 5 - 2 + 3 = 6.
        n = n - dueToday + overdue;
    }
    if (mask & MaskDueSoon) {
        const qint64 soon = tasks.countOfTasksOverdueInHours(dueSoonHours(dueSoonIndex));
        // The due-soon count replaces the overdue part rather than adding to it: with 4 due soon,
        // the 6 above becomes 6 - 3 + 4 = 7.
        n = n - (overdue > 0 ? overdue : dueToday) + soon;
    }
    return n;
}

QString QVDockBadge::label(qint64 count)
{
    return count > 0 ? QString::number(count) : QString();
}

QString QVDockBadge::refresh()
{
    const QString text = label(count(QVSettings::appBadgeOption(), QVSettings::getDueSoonOption()));
    publish(text);
    return text;
}

void QVDockBadge::publish(const QString &label)
{
    // Stored before the bus check, so lastLabel() reports the label even without a session bus.
    g_lastLabel = label;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/com/quorva/Quorva"),
                                                      QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                      QStringLiteral("Update"));
    const bool visible = !label.isEmpty();
    QVariantMap properties{{QStringLiteral("count"), QVariant::fromValue<qint64>(visible ? label.toLongLong() : 0)},
                           {QStringLiteral("count-visible"), visible}};
    message << QStringLiteral("application://quorva.desktop") << properties;
    bus.send(message);
}

QString QVDockBadge::lastLabel()
{
    return g_lastLabel;
}
