/*
 * Carries out commands that reach the program as start options or as calls on the session bus. For
 * a start, commandOf() picks the command; handOverToRunningProgram() passes the arguments to the
 * program already running, where the handlers set by answerStartsOf() check and perform them. Bus
 * calls arrive at the capitalised methods once registerOnSessionBus() has succeeded. Both ways
 * share refusal() for the signed-in test, and an empty text from it means that the command may go
 * ahead.
 */
#include "QVRemoteCommands.h"

#include "QVLog.h"
#include "QVMenuActions.h"
#include "QVService.h"
#include "QVSmartAddCommand.h"
#include "QVQuickAddLimit.h"
#include "QVSingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTextStream>

QVRemoteCommands::QVRemoteCommands(QObject *parent)
    : QObject(parent)
{
}

const QStringList &QVRemoteCommands::options()
{
    // commandOf() casts a position in this list to Command and lineOf() looks "--add" up by its
    // enum value, so the order here must follow the enum.
    static const QStringList names{QStringLiteral("--show-main"), QStringLiteral("--quick-add"), QStringLiteral("--add-clipboard"),
                                   QStringLiteral("--add"), QStringLiteral("--add-selection")};
    return names;
}

QVRemoteCommands::Command QVRemoteCommands::commandOf(const QStringList &arguments)
{
    // The first option found wins and ends the search, so a task line after "--add" is not taken
    // for a command: "--add --quick-add" adds the line "--quick-add".
    for (const QString &argument : arguments) {
        const qsizetype index = options().indexOf(argument);
        if (index >= 0)
            return Command(index);
        if (argument.startsWith(QStringLiteral("--add=")))
            return AddLineCommand;
    }
    return None;
}

QString QVRemoteCommands::refusal(Command command)
{
    // None passes even when signed out.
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
        // value() gives an empty line when "--add" is the last argument, where at() would be out
        // of range.
        if (arguments.at(i) == option)
            return arguments.value(i + 1);
        // Only the first "=" is cut off: "--add=a=b" is read from position 6 and gives "a=b".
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
    // The text is the new task's uuid or the reason it was not added; other commands return an
    // empty one.
    return result.ok() ? result.uuid : result.error;
}

QString QVRemoteCommands::refusalOf(const QStringList &arguments)
{
    const Command command = commandOf(arguments);
    const QString refused = refusal(command);
    // Being signed out is reported before a line that is too long, and only "--add" has a line to
    // measure.
    if (!refused.isEmpty() || command != AddLineCommand)
        return refused;
    return QVQuickAddLengthRefusal(lineOf(arguments));
}

void QVRemoteCommands::answerStartsOf(QVSingleInstance &instance)
{
    instance.setRefusalCheck([](const QStringList &arguments) { return refusalOf(arguments); });
    // The first function names the commands whose result the second start waits for; the second
    // performs them. handOverToRunningProgram() must pick the same two commands, or it would not
    // wait for their outcome.
    instance.setOutcomeHandler(
        [](const QStringList &arguments) {
            const Command command = commandOf(arguments);
            return command == AddLineCommand || command == AddSelectionCommand;
        },
        [](const QStringList &arguments) -> QVSingleInstance::Answer {
            if (commandOf(arguments) == AddLineCommand) {
                const QVSmartAddCommand::Result result = QVSmartAddCommand::perform(lineOf(arguments));
                return {result.ok(), result.ok() ? result.uuid : result.error};
            }
            const QString selected = QVService::selectedText();
            if (selected.trimmed().isEmpty())
                return {false, QStringLiteral("Nothing is selected: nothing was added.")};
            // The returned text is the reason for a refusal, so an empty one means success.
            const QString refused = QVService::addToQuorva(selected);
            return {refused.isEmpty(), refused};
        });
}

int QVRemoteCommands::handOverToRunningProgram(QVSingleInstance &instance, const QStringList &arguments, QTextStream &out,
                                               QTextStream &err, int outcomeWait)
{
    const Command command = commandOf(arguments);
    const bool waitsForOutcome = command == AddLineCommand || command == AddSelectionCommand;
    if (command == AddLineCommand) {
        // Refused here already, without a trip to the running program.
        const QString tooLong = QVQuickAddLengthRefusal(lineOf(arguments));
        if (!tooLong.isEmpty()) {
            err << tooLong << "\n";
            return 1;
        }
    }
    // The outcome wait is -1 for commands that report no outcome.
    const QVSingleInstance::Reply reply = instance.handOver(arguments, 5000, waitsForOutcome ? outcomeWait : -1);
    switch (reply.delivery) {
    case QVSingleInstance::Delivery::Taken:
        if (command == None)
            out << "Quorva is running already: its window was brought to front.\n";
        else if (!reply.text.isEmpty())
            out << reply.text << "\n";
        return 0;
    case QVSingleInstance::Delivery::Refused:
        err << (reply.text.isEmpty() ? QStringLiteral("Quorva refused the command.") : reply.text) << "\n";
        return 1;
    case QVSingleInstance::Delivery::Unanswered:
        // The seconds are rounded up, so a wait of 1500 ms is reported as 2 s. The separate exit
        // code lets a script tell this case from a plain failure, which returns 1.
        if (waitsForOutcome) {
            // The running program has the text and may still add it: trying again could add it twice.
            err << "Quorva has the text but did not answer within " << (outcomeWait + 999) / 1000
                << " s: whether the task was added is unknown.\n";
            return exitOutcomeUnknown;
        }
        break;
    case QVSingleInstance::Delivery::NotDelivered:
        break;
    }
    out << "Quorva is running already but did not answer.\n";
    return 1;
}

bool QVRemoteCommands::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The object goes on the bus before the name, so a caller that finds the name also finds the
    // object. If the name is taken, the object is withdrawn again.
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
    // Read before the command is queued, so the reply tells the state at the time of the call. The
    // command is queued in either case.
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
    // Runs at once, unlike the commands sent through answer(), because the reply carries the new
    // task's uuid.
    const QVSmartAddCommand::Result result = QVSmartAddCommand::perform(line);
    if (result.ok())
        return result.uuid;
    if (calledFromDBus()) {
        // Any command but None gives the same answer here; QuickAddCommand only serves to ask
        // whether a user is signed in.
        const bool signedOut = !refusal(QuickAddCommand).isEmpty();
        sendErrorReply(signedOut ? notSignedInError : notAddedError, result.error);
    }
    // After an error reply Qt does not send this value; it matters only to a direct call.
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
    // The selection is read now and not in the queued call, so the text measured below is the text
    // that is added, even if the selection changes meanwhile.
    const QString selected = text.isEmpty() ? QVService::selectedText() : text;
    const QString tooLong = QVQuickAddLengthRefusal(selected);
    if (!tooLong.isEmpty()) {
        if (calledFromDBus())
            sendErrorReply(notAddedError, tooLong);
        return;
    }
    QMetaObject::invokeMethod(this, [selected] { QVService::addToQuorva(selected); }, Qt::QueuedConnection);
}
