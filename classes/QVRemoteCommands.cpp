#include "QVRemoteCommands.h"

#include "QVLog.h"
#include "QVMenuActions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

QVRemoteCommands::QVRemoteCommands(QObject *parent)
    : QObject(parent)
{
}

const QStringList &QVRemoteCommands::options()
{
    static const QStringList names{QStringLiteral("--show-main"), QStringLiteral("--quick-add"), QStringLiteral("--add-clipboard")};
    return names;
}

QVRemoteCommands::Command QVRemoteCommands::commandOf(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const qsizetype index = options().indexOf(argument);
        if (index >= 0)
            return Command(index);
    }
    return None;
}

QString QVRemoteCommands::refusal(Command command)
{
    if (command == None || QVMenuActions::shared().isSessionOpen())
        return QString();
    return QStringLiteral("No user is signed in: sign in first.");
}

void QVRemoteCommands::run(Command command, quint32 timestamp)
{
    QVMenuActions &actions = QVMenuActions::shared();
    switch (command) {
    case ShowMainCommand: actions.openWindow(timestamp); break;
    case QuickAddCommand: actions.showSmartAddAt(timestamp); break;
    case AddClipboardCommand: actions.autoFill(); break;
    case None: break;
    }
}

bool QVRemoteCommands::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        QVLogWarning(QStringLiteral("The command object could not be put on the session bus"));
        return false;
    }
    if (!bus.registerService(serviceName)) {
        QVLogWarning(QStringLiteral("The command name is taken on the session bus"));
        bus.unregisterObject(objectPath);
        return false;
    }
    return true;
}

void QVRemoteCommands::answer(Command command)
{
    const QString refused = refusal(command);
    // The command runs once the call is answered: it may open windows or wait on the store.
    QMetaObject::invokeMethod(this, [command] { run(command); }, Qt::QueuedConnection);
    if (!refused.isEmpty() && calledFromDBus())
        sendErrorReply(notSignedInError, refused);
}

void QVRemoteCommands::ShowMain()
{
    answer(ShowMainCommand);
}

void QVRemoteCommands::QuickAdd()
{
    answer(QuickAddCommand);
}

void QVRemoteCommands::AddClipboard()
{
    answer(AddClipboardCommand);
}
