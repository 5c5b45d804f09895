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
// given) in the main window's editor. A second start with --add asks the running program over the
// session bus, so that it can print the uuid. Main thread only.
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
    // Runs the command now (the login window while signed out), as its hot key does.
    static void run(Command command, quint32 timestamp = 0);
    // The line of --add among start arguments ("--add line" or "--add=line"); "" when none.
    static QString lineOf(const QStringList &arguments);
    // Runs the command of start arguments, with its line; answers what it says to the caller
    // (the uuid of an added line, or an error text), "" for the other commands.
    static QString runArguments(const QStringList &arguments);
    // Asks the running program over the session bus to add a line. Added: the uuid in `answer`;
    // Refused: its reason; Unreachable: no program answers on the bus (the reason in `answer`).
    enum class CallResult { Added, Refused, Unreachable };
    static CallResult callSmartAdd(const QString &line, QString *answer);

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
