#pragma once

#include "QVQuickAddLimit.h"

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running program per user: the first start holds a lock file and listens on a local socket,
// both in the user's private runtime folder; a later start hands its arguments to it and leaves.
// The running one hears them as activationRequested (a plain start, or "quorva://launch" from the
// starter), always from the event loop, never from inside the socket's own signals.
//
// Each connection carries one message, the argument list, and one answer: "ok" or "no", then a
// text in UTF-8 (the reason of a refusal, or what the running program says back), after which the
// running program closes the connection. Most messages are answered as they arrive; those the
// outcome handler picks (a line to store) are answered once the running program acted on them.
class QVSingleInstance : public QObject
{
    Q_OBJECT
public:
    // `key` names the lock and the socket (one per user by default).
    explicit QVSingleInstance(const QString &key = defaultKey(), QObject *parent = nullptr);
    ~QVSingleInstance() override;

    // True when this process is the running one (it then listens); false when another holds the
    // lock (use sendToRunningInstance) or the lock cannot be made.
    bool claim();
    // What the running program answered: whether it took the message, and its text (the reason
    // of a refusal, or what it says back).
    struct Answer
    {
        bool taken = true;
        QString text;
    };
    enum class Delivery {
        Taken,          // answered "ok"
        Refused,        // answered "no"
        NotDelivered,   // no running program listens, or the message could not be written: it never arrived
        Unanswered,     // the message was written but no answer came in time: whether it was acted on is unknown
    };
    struct Reply
    {
        Delivery delivery = Delivery::NotDelivered;
        QString text;
    };

    // Hands the arguments to the running program and waits for its answer: connecting and writing
    // each for at most `timeoutMilliseconds`, then at most `answerMilliseconds` (-1: as long as
    // `timeoutMilliseconds`) until the running program answered and closed the connection.
    Reply handOver(const QStringList &arguments, int timeoutMilliseconds, int answerMilliseconds = -1);
    // handOver() for callers that only need to know it was taken: true once it was. When it
    // was refused, false with its reason in `refusal`.
    bool sendToRunningInstance(const QStringList &arguments, int timeoutMilliseconds = 5000, QString *refusal = nullptr);
    // Asked as each message arrives: "" takes it, a text refuses it and goes back to the sender.
    // Either way activationRequested follows (but see setOutcomeHandler).
    void setRefusalCheck(std::function<QString(const QStringList &arguments)> check) { m_refusalCheck = std::move(check); }
    // Messages that `picks` chooses and the refusal check takes are not answered on arrival: from
    // the event loop `outcome` acts on them and its answer goes back (the sender learns what came
    // of them, not only that they arrived); no activationRequested follows for them.
    void setOutcomeHandler(std::function<bool(const QStringList &arguments)> picks,
                           std::function<Answer(const QStringList &arguments)> outcome)
    {
        m_picksOutcome = std::move(picks);
        m_outcome = std::move(outcome);
    }

    // The absolute path of the socket: in the private folder, never a bare name that would land
    // in a shared temporary folder. Empty when no private folder can be had.
    QString socketPath() const;

    static QString defaultKey();
    // The folder of the lock and the socket: XDG_RUNTIME_DIR when it is a folder of this user
    // that nobody else may enter; otherwise a folder of ours under the user's cache folder, made
    // private (0700). Empty when neither can be had.
    static QString privateFolder();

    // The longest message read: room for twice the longest quick-add line (two bytes a
    // character) and the other arguments, so that a line somewhat over that limit is still read
    // and refused for its length. A longer message is refused as too long, unread.
    static constexpr qint64 maximumMessageBytes = 4 * QVQuickAddMaximumLength + 64 * 1024;
    // The most arguments a message may hold; a message claiming more is refused unread.
    static constexpr quint32 maximumArguments = 1024;
    // The longest answer text sent (and read back).
    static constexpr qint64 maximumAnswerBytes = 1024;
    // A connection that has not sent a whole message this long after it was made is refused and
    // closed (garbage, or a message that claims more than it sends, must not keep it open).
    static constexpr int defaultMessageMilliseconds = 5000;
    void setMessageTimeout(int milliseconds) { m_messageMilliseconds = std::max(1, milliseconds); }
    int messageTimeout() const { return m_messageMilliseconds; }

Q_SIGNALS:
    void activationRequested(const QStringList &arguments);

private:
    void acceptConnections();
    void readArguments(QLocalSocket *socket);
    // The message is whole (or refused): nothing more is read and its deadline is over.
    void stopReading(QLocalSocket *socket);
    static void answer(QLocalSocket *socket, const Answer &answer);

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    int m_messageMilliseconds = defaultMessageMilliseconds;
    std::function<QString(const QStringList &)> m_refusalCheck;
    std::function<bool(const QStringList &)> m_picksOutcome;
    std::function<Answer(const QStringList &)> m_outcome;
};
