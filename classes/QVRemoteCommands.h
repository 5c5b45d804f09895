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
// event loop, as its hot key does. Main thread only.
class QVRemoteCommands : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.quorva.Quorva")
public:
    enum Command { None = -1, ShowMainCommand = 0, QuickAddCommand = 1, AddClipboardCommand = 2 };

    static inline const QString serviceName = QStringLiteral("net.quorva.Quorva");
    static inline const QString objectPath = QStringLiteral("/net/quorva/Quorva");
    static inline const QString notSignedInError = QStringLiteral("net.quorva.Quorva.Error.NotSignedIn");

    explicit QVRemoteCommands(QObject *parent = nullptr);

    // "--show-main", "--quick-add", "--add-clipboard", in command order.
    static const QStringList &options();
    // The first command among start arguments; None when there is none.
    static Command commandOf(const QStringList &arguments);
    // Why the command cannot run now ("" when it can): nobody signed in with an open store.
    static QString refusal(Command command);
    // Runs the command now (the login window while signed out), as its hot key does.
    static void run(Command command, quint32 timestamp = 0);

    // Claims the bus name and exports the methods; false when the session bus or the name is taken.
    bool registerOnSessionBus();

public Q_SLOTS:
    Q_SCRIPTABLE void ShowMain();
    Q_SCRIPTABLE void QuickAdd();
    Q_SCRIPTABLE void AddClipboard();

private:
    void answer(Command command);
};
