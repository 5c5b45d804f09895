/*
 * Turns start options and session-bus calls into the same commands, carried out by QVMenuActions,
 * QVService and QVSmartAddCommand. Start arguments pass through commandOf to run, or through
 * lineOf to perform when a line is to be added. Bus calls enter at the scriptable slots, where the
 * simple commands share answer, which queues the work so that the bus reply goes first.
 * callSmartAdd is the client side of SmartAdd and tells a refusal from a bus failure by the error
 * names both sides share.
 */
#include "QVRemoteCommands.h"

#include "QVLog.h"
#include "QVMenuActions.h"
#include "QVService.h"
#include "QVSmartAddCommand.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

QVRemoteCommands::QVRemoteCommands(QObject *parent)
    : QObject(parent)
{
}

const QStringList &QVRemoteCommands::options()
{
    // The position in this list is the Command value: commandOf casts the index and lineOf looks
    // the option up by the enum, so both orders must change together. "--add" stands at 3,
    // AddLineCommand.
    static const QStringList names{QStringLiteral("--show-main"), QStringLiteral("--quick-add"), QStringLiteral("--add-clipboard"),
                                   QStringLiteral("--add"), QStringLiteral("--add-selection")};
    return names;
}

QVRemoteCommands::Command QVRemoteCommands::commandOf(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const qsizetype index = options().indexOf(argument);
        if (index >= 0)
            return Command(index);
        // The joined form equals no list entry, so it is matched by its prefix.
        if (argument.startsWith(QStringLiteral("--add=")))
            return AddLineCommand;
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
    case AddLineCommand: break;   // needs its line: runArguments
    case AddSelectionCommand: QVService::addToQuorva(QVService::selectedText()); break;
    case None: break;
    }
}

QString QVRemoteCommands::lineOf(const QStringList &arguments)
{
    const QString option = options().at(AddLineCommand);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // value() gives an empty string when "--add" is the last argument, where at() would be out
        // of range.
        if (arguments.at(i) == option)
            return arguments.value(i + 1);
        // For "--add=Buy milk" the option has 5 characters, so mid(6) leaves "Buy milk".
        if (arguments.at(i).startsWith(option + QLatin1Char('=')))
            return arguments.at(i).mid(option.size() + 1);
    }
    return QString();
}

QString QVRemoteCommands::runArguments(const QStringList &arguments)
{
    const Command command = commandOf(arguments);
    if (command != AddLineCommand) {
        run(command);
        return QString();
    }
    const QVSmartAddCommand::Result result = QVSmartAddCommand::perform(lineOf(arguments));
    return result.ok() ? result.uuid : result.error;
}

QVRemoteCommands::CallResult QVRemoteCommands::callSmartAdd(const QString &line, QString *answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *answer = QStringLiteral("No session bus.");
        return CallResult::Unreachable;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, QStringLiteral("SmartAdd"));
    message << line;
    const QDBusReply<QString> reply = bus.call(message, QDBus::Block, 10000);
    if (!reply.isValid()) {
        *answer = reply.error().message();
        const QString name = reply.error().name();
        // Only the two errors that SmartAdd sends count as a refusal; others, such as a timeout,
        // become Unreachable.
        return name == notSignedInError || name == notAddedError ? CallResult::Refused : CallResult::Unreachable;
    }
    *answer = reply.value();
    return CallResult::Added;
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
    // The name is claimed last, so that a caller who finds it also finds the object; when it is
    // taken, the object is withdrawn again.
    if (!bus.registerService(serviceName)) {
        QVLogWarning(QStringLiteral("The command name is taken on the session bus"));
        bus.unregisterObject(objectPath);
        return false;
    }
    return true;
}

void QVRemoteCommands::answer(Command command)
{
    // Asked before the command is queued, so the reply tells the state at the time of the call. A
    // refused command is still queued.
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

QString QVRemoteCommands::SmartAdd(const QString &line)
{
    const QVSmartAddCommand::Result result = QVSmartAddCommand::perform(line);
    if (result.ok())
        return result.uuid;
    if (calledFromDBus()) {
        // The refusal is the same for every command but None, so QuickAddCommand serves here only
        // to ask whether a session is open.
        const bool signedOut = !refusal(QuickAddCommand).isEmpty();
        sendErrorReply(signedOut ? notSignedInError : notAddedError, result.error);
    }
    // QtDBus ignores this value once an error reply was sent.
    return QString();
}

void QVRemoteCommands::AddSelection(const QString &text)
{
    const QString refused = refusal(AddSelectionCommand);
    if (!refused.isEmpty()) {
        // The login window comes once the call is answered.
        QMetaObject::invokeMethod(&QVMenuActions::shared(), &QVMenuActions::loginWindowRequested, Qt::QueuedConnection);
        if (calledFromDBus())
            sendErrorReply(notSignedInError, refused);
        return;
    }
    // The selection is read now and captured by value, so a later change of it cannot alter the
    // queued text.
    const QString selected = text.isEmpty() ? QVService::selectedText() : text;
    QMetaObject::invokeMethod(this, [selected] { QVService::addToQuorva(selected); }, Qt::QueuedConnection);
}
