#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

// The hot keys' three commands for desktops without grabs (Wayland, or a desktop's own key
// bindings): the start options --show-main, --quick-add and --add-clipboard, which a second start
// hands to the running program, and the same as the session-bus methods ShowMain, QuickAdd and
// AddClipboard of net.quorva.Quorva at /net/quorva/Quorva. While nobody is signed in with an open
// store each answers an error (and the login window comes up); otherwise the command runs from the
// event loop, as its hot key does.
//
// Other programs hand text in the same ways: SmartAdd(line) and --add "line" store one quick-add
// line silently and answer the new task's uuid (or why nothing was stored); AddSelection(text) and
// --add-selection open a new Inbox task holding the text (the primary selection when none is
// given) in the main window's editor. A text longer than quick add takes (QVQuickAddLimit.h) is
// refused on each of these roads. A second start with --add or --add-selection waits for the
// running program to answer what came of it (the uuid, or why nothing was added), so that its
// exit status says whether the task was added. Main thread only.
class QVSingleInstance;
class QTextStream;

class QVRemoteCommands : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.quorva.Quorva")
public:
    enum Command { None = -1, ShowMainCommand = 0, QuickAddCommand = 1, AddClipboardCommand = 2, AddLineCommand = 3,
                   AddSelectionCommand = 4 };

    static inline const QString serviceName = QStringLiteral("net.quorva.Quorva");
    static inline const QString objectPath = QStringLiteral("/net/quorva/Quorva");
    static inline const QString notSignedInError = QStringLiteral("net.quorva.Quorva.Error.NotSignedIn");
    static inline const QString notAddedError = QStringLiteral("net.quorva.Quorva.Error.NotAdded");

    explicit QVRemoteCommands(QObject *parent = nullptr);

    // "--show-main", "--quick-add", "--add-clipboard", "--add", "--add-selection", in command order.
    static const QStringList &options();
    // The first command among start arguments; None when there is none.
    static Command commandOf(const QStringList &arguments);
    // Why the command cannot run now ("" when it can): nobody signed in with an open store.
    static QString refusal(Command command);
    // Why the command of start arguments cannot run now ("" when it can): refusal(), and for
    // --add a line longer than quick add takes.
    static QString refusalOf(const QStringList &arguments);
    // Runs the command now (the login window while signed out), as its hot key does.
    static void run(Command command, quint32 timestamp = 0);
    // The line of --add among start arguments ("--add line" or "--add=line"); "" when none.
    static QString lineOf(const QStringList &arguments);
    // Runs the command of start arguments, with its line; answers what it says to the caller
    // (the uuid of an added line, or an error text), "" for the other commands.
    static QString runArguments(const QStringList &arguments);

    // How long a second start with --add or --add-selection waits for the running program to
    // answer what came of the text. Storing the longest line takes well under a second; the rest
    // leaves room for a main thread busy with other work (a sync storing downloaded pages).
    static constexpr int outcomeWaitMilliseconds = 120000;
    // Exit statuses of a second start: 0 taken (for --add: the task is stored), 1 refused or not
    // delivered, and for --add or --add-selection 3 when no answer came in time, so whether the
    // task was added is unknown.
    static constexpr int exitOutcomeUnknown = 3;
    // Makes the running program answer the starts handed to it: a refusal (refusalOf) on arrival,
    // and --add and --add-selection once they ran (the uuid, or why nothing was added).
    static void answerStartsOf(QVSingleInstance &instance);
    // A second start: hands the start arguments to the running program, says what it answered
    // (the uuid of an added line on `out`, a refusal or failure on `err`) and gives the exit
    // status. --add and --add-selection wait up to `outcomeWait` milliseconds for the outcome.
    static int handOverToRunningProgram(QVSingleInstance &instance, const QStringList &arguments, QTextStream &out,
                                        QTextStream &err, int outcomeWait = outcomeWaitMilliseconds);

    // Claims the bus name and exports the methods; false when the session bus or the name is taken.
    bool registerOnSessionBus();

public Q_SLOTS:
    Q_SCRIPTABLE void ShowMain();
    Q_SCRIPTABLE void QuickAdd();
    Q_SCRIPTABLE void AddClipboard();
    Q_SCRIPTABLE QString SmartAdd(const QString &line);
    Q_SCRIPTABLE void AddSelection(const QString &text);

private:
    void answer(Command command);
};
