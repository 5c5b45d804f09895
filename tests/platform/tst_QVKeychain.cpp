/*
 * Checks the QVKeychain implementations with no real secret store behind them. The in-memory and
 * unavailable keychains are called directly, while the QtKeychain one gets its availability from a
 * scripted probe and its job results from ScriptedKeychain. A shared ProbeScript links the two
 * threads: the test sets the answer and the gate, and the worker reads them and records its
 * progress. The keychain launches probes on its own, the first as soon as it is made, so values
 * meant for that probe have to be set before the keychain exists.
 */
#include "QuorvaTest.h"

#include "QVKeychain.h"
#include "QVKeychainMemory.h"
#include "QVKeychainQt.h"
#include "QVKeychainUnavailable.h"

#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>

#include <qt6keychain/keychain.h>

namespace {

// What a test probe answers and records, shared with the probe's worker thread (which may
// outlive a failed test).
struct ProbeScript
{
    // Raised only after the answer has been read, so a count of 1 also tells the test that the
    // first probe can no longer see a change to present.
    std::atomic<int> calls = 0;
    std::atomic<bool> present = true;
    std::atomic<bool> ranOnMainThread = false;
    // True from the probe's entry until its answer is settled, so a gated probe keeps it true for
    // as long as it waits.
    std::atomic<bool> running = false;
    // Each probe waits here until the test releases it; set before the keychain is made.
    bool gated = false;
    // Starts with no permits, so a gated probe blocks until a release. A release that comes early
    // is kept as a permit and is not lost.
    QSemaphore gate;
};

// Call this on the main thread: the thread current here is the one the probe later compares itself
// with. The lambda holds its own shared pointer, which keeps the script alive for a worker that
// finishes after the test function has returned.
QVKeychainQt::Probe probeOf(const std::shared_ptr<ProbeScript> &script)
{
    QThread *mainThread = QThread::currentThread();
    return [script, mainThread] {
        script->running = true;
        if (QThread::currentThread() == mainThread)
            script->ranOnMainThread = true;
        if (script->gated)
            script->gate.acquire();
        // Read after the gate, so the answer is the one in force at release and not the one at the
        // probe's start.
        const bool present = script->present;
        ++script->calls;
        script->running = false;
        return present;
    };
}

// The QtKeychain keychain with its jobs answered here instead of by a store: each started job
// finishes from the event loop with the next scripted error, and with success when none is left.
class ScriptedKeychain : public QVKeychainQt
{
public:
    using QVKeychainQt::QVKeychainQt;

    // Taken from the front, one per started job. A list holding one error therefore fails the next
    // job only, and the job after it succeeds.
    QList<QKeychain::Error> errors;
    int jobsStarted = 0;
    // Whether the probe had answered when each job started.
    QList<bool> probeAnsweredAtJobStart;
    // Optional. While it is null, jobs still run but probeAnsweredAtJobStart stays empty.
    std::shared_ptr<ProbeScript> script;

protected:
    // The finish is queued so that it comes after this call has returned; a caller that starts the
    // job first and enters its event loop second would miss a signal emitted right here. With the
    // job as context object, the queued call is dropped if the job is destroyed before it runs.
    void startJob(QKeychain::Job *job) override
    {
        ++jobsStarted;
        if (script)
            probeAnsweredAtJobStart << !script->running;
        const QKeychain::Error error = errors.isEmpty() ? QKeychain::NoError : errors.takeFirst();
        QMetaObject::invokeMethod(
            job,
            [job, error] {
                if (error == QKeychain::NoError)
                    job->emitFinished();
                else
                    job->emitFinishedWithError(error, QStringLiteral("scripted failure"));
            },
            Qt::QueuedConnection);
    }
};

} // namespace

class TestQVKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memorySavesReadsReplacesAndDeletes()
    {
        QVKeychainMemory keychain;
        QVERIFY(keychain.isAvailable());
        QString error = QStringLiteral("unchanged");
        QVERIFY(keychain.savePassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c"), QStringLiteral("one"), &error));
        QCOMPARE(keychain.lastError(), QVKeychain::Error::NoError);
        QVERIFY(keychain.errorString().isEmpty());
        QVERIFY(keychain.savePassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c"), QStringLiteral("two")));
        // Same account under another service: items are keyed by the pair. Three saves therefore
        // leave two items, because "two" replaced "one".
        QVERIFY(keychain.savePassword(QStringLiteral("Other"), QStringLiteral("a@b.c"), QStringLiteral("other")));
        QCOMPARE(keychain.readPassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c")), QStringLiteral("two"));
        QCOMPARE(keychain.readPassword(QStringLiteral("Other"), QStringLiteral("a@b.c")), QStringLiteral("other"));
        QCOMPARE(keychain.count(), 2);

        QVERIFY(keychain.deletePassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c")));
        // A missing item reads as a null string, and the text handed out through the pointer is
        // the same one errorString() keeps.
        QVERIFY(keychain.readPassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c"), &error).isNull());
        QCOMPARE(keychain.lastError(), QVKeychain::Error::NotFound);
        QVERIFY(!error.isEmpty());
        QCOMPARE(error, keychain.errorString());
        // Deleting what is not there is no failure.
        QVERIFY(keychain.deletePassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c")));
        QCOMPARE(keychain.lastError(), QVKeychain::Error::NoError);
    }

    // A failure blocks the operations without touching the stored items: the refused save of "q"
    // and the refused delete both leave "p" to be read once the failure is cleared.
    void memoryFailureIsReportedByEveryOperation()
    {
        QVKeychainMemory keychain;
        QVERIFY(keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        keychain.setFailure(QStringLiteral("locked"));
        QString error;
        QVERIFY(!keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("q"), &error));
        QCOMPARE(error, QStringLiteral("locked"));
        QVERIFY(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).isNull());
        QCOMPARE(keychain.lastError(), QVKeychain::Error::AccessDenied);
        QVERIFY(!keychain.deletePassword(QStringLiteral("s"), QStringLiteral("a")));
        keychain.clearFailure();
        QCOMPARE(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")), QStringLiteral("p"));
    }

    void unavailableKeychainKeepsNothing()
    {
        QVKeychainUnavailable keychain(QStringLiteral("no store"));
        QVERIFY(!keychain.isAvailable());
        QString error;
        QVERIFY(!keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p"), &error));
        QCOMPARE(error, QStringLiteral("no store"));
        QVERIFY(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).isNull());
        QCOMPARE(keychain.lastError(), QVKeychain::Error::Unavailable);
        QVERIFY(!keychain.deletePassword(QStringLiteral("s"), QStringLiteral("a")));
    }

    void instanceCanBeReplacedAndProbedAgain()
    {
        auto memory = std::make_unique<QVKeychainMemory>();
        // Taken before the move, which hands ownership to setInstance(). It is valid only while
        // that object remains the instance.
        QVKeychainMemory *raw = memory.get();
        QVKeychain::setInstance(std::move(memory));
        QCOMPARE(&QVKeychain::instance(), static_cast<QVKeychain *>(raw));
        QVERIFY(QVKeychain::instance().savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        QVERIFY(raw->contains(QStringLiteral("s"), QStringLiteral("a")));

        // Without a session bus offering a Secret Service the probe picks a keychain that fails
        // every operation, never one that keeps secrets in the clear.
        QVKeychain::setInstance(nullptr);
        // Has to be set before instance() is called, since that call makes the new choice. The
        // variable stays set for the rest of the run, which the later tests can bear because their
        // probes are scripted.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorva-test-bus");
        QVKeychain &probed = QVKeychain::instance();
        QVERIFY(!probed.isAvailable());
        QVERIFY(!probed.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        QVERIFY(!probed.errorString().isEmpty());
        QVKeychain::setInstance(nullptr);
    }

    // One probe, off the main thread, serves every later call.
    void secretServiceIsProbedOnce()
    {
        const auto script = std::make_shared<ProbeScript>();
        ScriptedKeychain keychain(probeOf(script));
        QVERIFY(keychain.isAvailable());
        QVERIFY(keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        // The scripted job succeeds but carries no text, so a successful read gives an empty
        // string here.
        QCOMPARE(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")), QStringLiteral(""));
        QVERIFY(keychain.deletePassword(QStringLiteral("s"), QStringLiteral("a")));
        QVERIFY(keychain.isAvailable());
        // One job each for the save, the read and the delete; the two isAvailable() calls start
        // none.
        QCOMPARE(keychain.jobsStarted, 3);
        QCOMPARE(script->calls.load(), 1);
        QVERIFY(!script->ranOnMainThread);
    }

    void missingStoreFailsWithoutAJob()
    {
        const auto script = std::make_shared<ProbeScript>();
        // Set before the keychain is made, because its first probe may read the value at once.
        script->present = false;
        ScriptedKeychain keychain(probeOf(script));
        QString error;
        QVERIFY(!keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p"), &error));
        QCOMPARE(keychain.lastError(), QVKeychain::Error::Unavailable);
        QVERIFY(!error.isEmpty());
        QVERIFY(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).isNull());
        QVERIFY(!keychain.isAvailable());
        QCOMPARE(keychain.jobsStarted, 0);
        QCOMPARE(script->calls.load(), 1);
    }

    void noBackendFailureProbesAgain_data()
    {
        QTest::addColumn<bool>("storeBack");
        QTest::newRow("store gone") << false;
        QTest::newRow("store back") << true;
    }

    void noBackendFailureProbesAgain()
    {
        QFETCH(bool, storeBack);
        const auto script = std::make_shared<ProbeScript>();
        ScriptedKeychain keychain(probeOf(script));
        QVERIFY(keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        QCOMPARE(script->calls.load(), 1);

        // Changed only after the first probe has been counted, so this value reaches the second
        // probe alone.
        script->present = storeBack;
        keychain.errors = {QKeychain::NoBackendAvailable};
        QVERIFY(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).isNull());
        QCOMPARE(keychain.lastError(), QVKeychain::Error::Unavailable);
        // Checked only when the store is gone; with the store back, the value at this moment is
        // left open.
        if (!storeBack)
            QVERIFY(!keychain.isAvailable());

        // The next operation takes the new probe's answer.
        QCOMPARE(keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("q")), storeBack);
        QCOMPARE(script->calls.load(), 2);
        // The first save and the failed read make two jobs. The last save adds a third only if the
        // second probe found the store.
        QCOMPARE(keychain.jobsStarted, storeBack ? 3 : 2);
        QCOMPARE(keychain.isAvailable(), storeBack);
    }

    // A probe that hangs holds up neither isAvailable() nor the event loop: an operation waits for
    // the answer inside its own local event loop and starts its job only after it.
    void probeNeverBlocksTheMainThread()
    {
        const auto script = std::make_shared<ProbeScript>();
        script->gated = true;
        // Frees the worker if a check fails early; after a normal release the extra permit does no
        // harm. Being declared before the keychain, it runs after the keychain's destructor, so a
        // destructor that waited for the worker would hang on such a failure.
        auto unblock = qScopeGuard([script] { script->gate.release(); });
        ScriptedKeychain keychain(probeOf(script));
        keychain.script = script;
        // Nothing has been asked of the keychain yet, so this passes only if construction itself
        // starts the probe.
        QTRY_VERIFY(script->running);
        // While the answer is still open the keychain counts as available. The next check shows
        // that this reply did not wait for the probe.
        QVERIFY(keychain.isAvailable());
        QVERIFY(script->running);

        bool eventsFlowed = false;
        // The only release before the save returns, and it needs a running event loop. A save that
        // blocked the thread would never let the timer fire and would hang here.
        QTimer::singleShot(0, [&eventsFlowed, script] {
            eventsFlowed = true;
            script->gate.release();
        });
        QVERIFY(keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        QVERIFY(eventsFlowed);
        // Exactly one entry: a single job was started, and by then the probe had its answer.
        QCOMPARE(keychain.probeAnsweredAtJobStart, QList<bool>{true});
        QCOMPARE(script->calls.load(), 1);
    }
};

QUORVA_TEST_MAIN(TestQVKeychain)
#include "tst_QVKeychain.moc"
