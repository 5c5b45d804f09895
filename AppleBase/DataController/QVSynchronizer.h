#pragma once

#include "QVHttpRequestOperation.h"
#include "QVOperation.h"
#include "QVSyncResult.h"
#include "QVSyncUploader.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class QVDatabase;
class QVDBTransaction;
class QVSynchronizer;

// The pages of a first download stored in transactions of several pages: each page's rows join
// one transaction, committed every `pagesPerCommit` pages and at the end, and the cursor is
// raised to the last committed page only after its commit, so it never runs ahead of the stored
// rows (a killed download fetches the uncommitted pages again). A commit per page wrote the
// pages of the task table's indexes again for every page. Only for the first download: the main
// thread then leaves the store alone, so nothing of the user's joins the held transaction.
class QVCheckoutPages
{
public:
    static constexpr int pagesPerCommit = 16;

    explicit QVCheckoutPages(QVSynchronizer &synchronizer);
    // Commits what is still open (see finish).
    ~QVCheckoutPages();
    QVCheckoutPages(const QVCheckoutPages &) = delete;
    QVCheckoutPages &operator=(const QVCheckoutPages &) = delete;

    // The cursor the next page is asked from: the last page stored, committed or not.
    quint64 cursor() const;
    // Opens the transaction a page's rows join, unless one is open; false when it cannot begin
    // (the page is then stored in transactions of its own, as by a pass).
    bool beginPage();
    // A page whose rows were all stored, up to `usn`: committed with the pages before it every
    // `pagesPerCommit` pages, the cursor raised after the commit. False when the commit failed
    // (the open pages are then undone and come again).
    bool pageStored(quint64 usn);
    // Commits the open pages and raises the cursor to the last of them; false when the commit
    // failed. A page that failed to store was never passed to pageStored: its rows that were
    // stored are committed as a pass commits them, and the cursor stays before it.
    bool finish();

private:
    QVSynchronizer &m_synchronizer;
    std::unique_ptr<QVDBTransaction> m_transaction;
    int m_openPages = 0;
    quint64 m_storedUsn = 0;
};

// The one sync engine of the process. A pass pulls the server's changes page by page from the
// local maximum sequence number (the cursor, QVKeyLocalMaxUSN in the sync-information store) and
// has QVDataCatcher store them; then it has the installed uploader send the operation log one
// operation at a time; then it reloads the in-memory lists and hands its QVSyncResult to the
// application delegate (QVEditMessagePost::postSyncDone) and to syncDone.
//
// Event driven on the main thread: every step sends one request and returns, and the next step
// runs from the HTTP client's reply (the synchroniser is the client's delegate). At most one
// request of a pass is in flight. The cursor only rises, is written to disk after every page that
// raises it, and stays where it is when a page could not be stored, so nothing is skipped.
//
// A pass ends early with the status of any pull reply other than 200 (301: switch region and sync
// again; 401: sign out; 426: newer client needed) or with a status below 0 (QVSyncStatus…) when a
// page cannot be read or stored or does not move the cursor.
//
// The first full download after sign-in (checkout) runs blocking on the caller's thread (the
// application runs it on a worker thread of its own), its pages committed several at a time
// (QVCheckoutPages), the cursor written after each commit.
class QVSynchronizer : public QObject, public QVHttpClientDelegate, public QVSyncPass
{
    Q_OBJECT
public:
    // The shared engine: sync error records on, the operation uploader installed; the HTTP
    // clients' delegate.
    static QVSynchronizer &sharedInstance();

    explicit QVSynchronizer(QObject *parent = nullptr);
    ~QVSynchronizer() override;

    // The upload half (none: a pass only pulls and leaves the operation log alone).
    void setUploader(std::shared_ptr<QVSyncUploader> uploader) { m_uploader = std::move(uploader); }
    QVSyncUploader *uploader() const { return m_uploader.get(); }

    // ---- Passes ----
    // Starts a pass unless one (or a first download) runs.
    void startSyncOperations();
    bool isSyncing() const { return m_syncing.load(); }
    void setSyncing(bool syncing) { m_syncing.store(syncing); }
    // Asks the running pass to stop before its next request.
    void setForceStopSyncFlag(bool stop) { m_forceStop.store(stop); }
    bool forceStopSyncFlag() const { return m_forceStop.load(); }
    // 0 initial, 1 running, 2 finished, 3 first download failed; syncStateChanged on a change.
    int syncState() const { return m_state.load(); }
    void setSyncState(int state);

    const QVSyncResult &syncResult() const { return m_result; }
    void setSyncResult(const QVSyncResult &result) { m_result = result; }
    bool logSyncException() const override { return m_logSyncException; }
    void setLogSyncException(bool log) { m_logSyncException = log; }

    // Sends one operation: the pull itself, or through the uploader any other kind. True when a
    // request was started; false for an operation that cannot be sent (no item id, the audio
    // list, an unknown kind).
    bool processOperation(const QVOperation &operation, bool waitUntilDone);

    // The cursor, and raising it (stored and written to disk only when `usn` is higher). The
    // cursor is that of the sync information, but never above the copy the store keeps of it
    // (QVDBSyncCursor); a raise writes the store's copy first (after the rows it counts), then the
    // sync information, so a store that loses committed writes never leaves the cursor past them.
    quint64 localMaxUsn() const override;
    // At the start of a pass or first download: a store without a copy of the cursor takes the
    // sync information's; a copy below the sync information's cursor (the store lost writes, or
    // its opening made a table of synced objects anew) brings that cursor back to it, with one log
    // line, and the pull fetches again from there. The upload awaiting its answer stays recorded:
    // it is named by a token that a lost write cannot hand to another operation. False when either
    // could not be read or written.
    bool matchCursorToStore();
    quint64 updateLocalUSNWithResponseUSN(quint64 usn) override;

    void nextAsyncPull();
    void nextAsyncRequest();
    void finishSynchronize();

    void httpRequestDidFinish(const QVHttpRequestOperationPtr &request) override;
    void httpRequestDidFail(const QVHttpRequestOperationPtr &request) override;

    // The pass counters: started passes (and first downloads), and the last one ended.
    static qint64 currentSyncID();
    static qint64 lastSyncID();

    // ---- First download ----
    // Whether data was downloaded before: a cursor above 0, or a store whose copy of it is 0 under
    // a cursor above 0 (it must pull again from the start, which the next pass does).
    bool everDownloadData() const;
    // Runs the checkout: pages of "/api/4/checkout" until the cursor reaches the server's
    // maximum; true when the last page was a 200. Blocks the calling thread, which may be a worker
    // while the main thread leaves the store, the sync information and this engine alone. A stop
    // request ends it before the next page, as a failure without a reply (status 0).
    bool downloadInitialData() { return checkout(); }
    bool checkout();
    // Fetches and stores one checkout page; its record holds the page's status and "max_usn".
    QVSyncResult pullOfCheckout();
    // The same into the pages' transaction of a first download (see QVCheckoutPages).
    QVSyncResult pullOfCheckout(QVCheckoutPages &pages);

    // ---- Side requests ----
    // Asks the service to pull the linked calendar; the answer comes through calendarPullDidRespond,
    // and a pass starts afterwards (unless one runs) to bring what it made.
    void requestGCalSync();
    // A new e-mail-to-task address; none unless the service answered 200 with one. Blocking.
    std::optional<QString> resetQuorvaEmailAddress();

    // Objects one page asks for; a page that carries more is refused.
    static constexpr int pageLength = 1024;

    // The "usn" and "max_usn" of a reply as unsigned numbers; any other value reads as 0.
    static quint64 unsignedValue(const nlohmann::json &reply, const char *key);

Q_SIGNALS:
    void syncStateChanged(int state);
    // A pass ended (after the application delegate was told), with its status.
    void syncDone(qint64 statusCode);
    void calendarPullDidRespond(qint64 statusCode, const QString &responseText);

private:
    enum class PageStep { NextPage, Done, EndPass };
    // The pass's result record for the uploader.
    QVSyncResult &passResult() override { return m_result; }

    bool syncPull(const QVOperation &operation, bool waitUntilDone);
    PageStep handlePullPage(const QVHttpRequestOperationPtr &request);
    void handleReply(const QVHttpRequestOperationPtr &request);
    void handleCalendarReply(const QVHttpRequestOperationPtr &request);
    // Reads and checks a page and stores its objects into `flags`; the status to end with when the
    // page cannot be used (its cursor then stays), otherwise none and `usn`/`maxUsn` filled.
    static std::optional<qint64> applyPage(const QByteArray &body, QVSyncResult &flags, bool fromCheckout,
                                           quint64 &usn, quint64 &maxUsn);

    // The store's copy of the cursor; none without one (or without a store).
    static std::optional<quint64> storeCursor();

    std::shared_ptr<QVSyncUploader> m_uploader;
    std::atomic<bool> m_syncing{false};
    std::atomic<bool> m_forceStop{false};
    std::atomic<int> m_state{0};
    bool m_logSyncException = false;
    QVSyncResult m_result;
    // The store the running pass began with: a reply that arrives after another store was opened
    // (a sign-out and a new sign-in meanwhile) belongs to no open store and is not applied.
    std::weak_ptr<QVDatabase> m_passStore;
    // The cursor of the last pull when it got no reply (the service gone): the next try from
    // there is not logged again.
    std::optional<quint64> m_unansweredPullFrom;
};
