#pragma once

#include "QVKeychain.h"

#include <QFuture>
#include <functional>

class QDeadlineTimer;

namespace QKeychain {
class Job;
}

// The keychain over QtKeychain, which keeps the items in the desktop's Secret Service (GNOME
// Keyring, KWallet). QtKeychain works asynchronously; each operation here starts its job and
// runs a local event loop (user input excluded) until the job finishes or two minutes pass,
// since unlocking the store may ask the user. The insecure fallback that would write secrets
// into a plain settings file is always off.
//
// Whether a Secret Service is there is probed once, on a worker thread of the global thread
// pool, started by the constructor; the main thread never waits for the probe itself:
// - isAvailable() answers from the cache at once. While a probe runs it gives the answer from
//   before that probe: true before the first answer (the store counts as there until a probe
//   says otherwise), false after a job found no backend.
// - An operation that comes while a probe runs waits for its answer inside the operation's own
//   local event loop, within the same two minutes. When the answer is no, the operation fails
//   with Unavailable and starts no job.
// - A job that fails because QtKeychain found no backend (QKeychain::NoBackendAvailable) makes
//   the store count as missing and starts a new probe; the following operations wait for it.
class QVKeychainQt : public QVKeychain
{
public:
    // Whether a Secret Service is there. Runs on a worker thread: it may block.
    using Probe = std::function<bool()>;

    explicit QVKeychainQt(Probe probe = &QVKeychainQt::secretServiceReachable);
    ~QVKeychainQt() override;

    // Whether the session bus has, or can start, a Secret Service. Blocks for up to five seconds
    // per D-Bus call: the default probe, never to be called on the main thread by the program.
    static bool secretServiceReachable();

    bool isAvailable() const override;
    bool savePassword(const QString &service, const QString &account, const QString &password,
                      QString *errorText = nullptr) override;
    QString readPassword(const QString &service, const QString &account, QString *errorText = nullptr) override;
    bool deletePassword(const QString &service, const QString &account, QString *errorText = nullptr) override;

protected:
    // Starts a job (QKeychain::Job::start). Tests override it to finish jobs themselves.
    virtual void startJob(QKeychain::Job *job);

private:
    void startProbe();
    // Waits, in a local event loop, until the running probe (if any) has answered; false when
    // the deadline passed first.
    bool waitForProbe(const QDeadlineTimer &deadline);
    // Runs the job to its end and calls onSuccess while the job still exists; the job is deleted
    // afterwards (or deletes itself when it outlives the wait).
    bool runJob(QKeychain::Job *job, QString *errorText, const std::function<void()> &onSuccess = {});

    Probe m_probe;
    QFuture<bool> m_probeAnswer;
    // isAvailable() while m_probeAnswer is not there yet.
    bool m_answerWhileProbing = true;
};
