/*
 * Runs synchronisation with the service as a chain of steps, each started by the reply to the one
 * before. startSyncOperations sends the first pull; handleReply stores each page and asks for
 * another until the cursor reaches the service's maximum, then works through the operation log,
 * and finishSynchronize closes the pass. A first download does not use this chain: checkout loops
 * over blocking requests and groups its pages through QVCheckoutPages. Both paths share applyPage,
 * m_result, the syncing flag and a cursor kept in two places, the sync information and the store.
 * matchCursorToStore brings those two together before the first request of either path.
 */
#include "QVSynchronizer.h"

#include "QVDataCatcher.h"
#include "QVDBTransaction.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVErrorLog.h"
#include "QVGlobalData.h"
#include "QVHttpClient.h"
#include "QVKeys.h"
#include "QVLog.h"
#include "QVPropertyList.h"
#include "QVReportLog.h"
#include "QVSyncOperationUploader.h"
#include "QVUnansweredUpload.h"
#include "SQLiteManager.h"

#include <QTimer>
#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Equal while nothing runs: a start raises the first, and the end copies it into the second. A gap
// of more than one at a start therefore means that an earlier run did not reach its end.
std::atomic<qint64> gCurrentSyncID{0};
std::atomic<qint64> gLastSyncID{0};

// The lists of a page, counted against the page length.
constexpr std::array kPageLists{"boxes",  "filters",  "contacts", "goals",  "subtasks",      "contexts", "projects",
                                "tags",   "tasks",    "comments", "guides", "daily_reviews", "notices"};

// The seconds a refusal for a limit asks the client to wait ("Retry-After" in seconds, at most an
// hour); 0 for any other reply.
int retryAfterOf(const QVHttpRequestOperation &request)
{
    if (request.statusCode() != 429 && request.statusCode() != 503)
        return 0;
    bool ok = false;
    // A header that is missing, or that holds a date instead of a number, fails the conversion and
    // gives 0. "120" gives 120, and "7200" is cut to 3600.
    const int seconds = request.responseHeader("Retry-After").trimmed().toInt(&ok);
    return ok && seconds > 0 ? std::min(seconds, 3600) : 0;
}

std::shared_ptr<QVPropertyList> syncInfo()
{
    return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
}

// For the endpoint "/api/4/pull" and cursor 500 this gives "/api/4/pull?usn=500&length=1024".
QString pagePath(const char *endpoint, quint64 usn)
{
    return QStringLiteral("%1?usn=%2&length=%3")
        .arg(QLatin1String(endpoint), QString::number(usn), QString::number(QVSynchronizer::pageLength));
}

// Gatekeeper for processOperation, which deals with the pull and the audio list before asking. A
// new kind must be added here too: otherwise its operations are reported as unknown, and
// nextAsyncRequest then removes them from the log.
bool isKnownUploadKind(qint32 itemType)
{
    switch (itemType) {
    case ItemTypeBox:
    case ItemTypeFilter:
    case ItemTypeTag:
    case ItemTypeContext:
    case ItemTypeGoal:
    case ItemTypeSubTask:
    case ItemTypeContact:
    case ItemTypeProject:
    case ItemTypeTask:
    case ItemTypeComment:
    case ItemTypeNotice:
    case ItemTypeAccount:
    case ItemTypeAudio:
    case ItemTypeGuideTip:
    case ItemTypeDailyReview:
    case ItemTypeAvatar:
        return true;
    default:
        return false;
    }
}

// The pull has brought every object the service holds since the cursor went back to 0 for the
// media links a query was left without: a row still awaiting them from that pull has none there.
void markMediasPulled()
{
    if (const std::shared_ptr<QVDatabase> db = QVDatabase::current()) {
        // The two kinds are updated independently: a failure for projects goes to the log check
        // and tasks are still tried, and the pull counts as done either way.
        for (const qint32 itemType : {qint32(ItemTypeProject), qint32(ItemTypeTask)})
            QVLogCheckError(db->remarkAwaitedMedias(itemType, QVMediasAwaited::FromPull, QVMediasAwaited::None));
    }
}

} // namespace

QVSynchronizer &QVSynchronizer::sharedInstance()
{
    // The static is initialised once, even when several threads arrive together, and the lambda
    // sets the uploader before the engine becomes the HTTP clients' delegate, so no reply finds it
    // without one. It is never deleted, so its destructor does not run at process exit.
    static QVSynchronizer *instance = [] {
        auto *made = new QVSynchronizer();
        made->setLogSyncException(true);
        made->setUploader(std::make_shared<QVSyncOperationUploader>());
        QVHttpClient::setDefaultDelegate(made);
        return made;
    }();
    return *instance;
}

QVSynchronizer::QVSynchronizer(QObject *parent) : QObject(parent) {}

QVSynchronizer::~QVSynchronizer() = default;

qint64 QVSynchronizer::currentSyncID()
{
    return gCurrentSyncID.load();
}

qint64 QVSynchronizer::lastSyncID()
{
    return gLastSyncID.load();
}

void QVSynchronizer::setSyncState(int state)
{
    // Exchanging reads the old state and writes the new one in a single atomic step, so setting
    // the same state twice emits one signal, even from two threads.
    if (m_state.exchange(state) == state)
        return;
    Q_EMIT syncStateChanged(state);
}

quint64 QVSynchronizer::unsignedValue(const json &reply, const char *key)
{
    if (!reply.is_object())
        return 0;
    const auto it = reply.find(key);
    if (it == reply.end())
        return 0;
    // Tested before the signed case because is_number_integer is true for unsigned numbers as
    // well: a value above the signed 64-bit maximum would turn negative there and read as 0. So 42
    // gives 42, while -1, 4.5 and the string "42" give 0.
    if (it->is_number_unsigned())
        return it->get<quint64>();
    if (it->is_number_integer() && it->get<qint64>() >= 0)
        return quint64(it->get<qint64>());
    return 0;
}

// ---- The cursor ----

quint64 QVSynchronizer::localMaxUsn() const
{
    const auto store = syncInfo();
    const quint64 cursor = store ? store->unsignedIntegerForKey(QVKeyLocalMaxUSN) : 0;
    const std::optional<quint64> kept = storeCursor();
    // The lower of the two counts, since rows are sure to be stored only up to there: sync
    // information 900 with a store copy of 700 gives 700. Without an open store or a copy in it,
    // the sync information decides alone.
    return kept ? std::min(cursor, *kept) : cursor;
}

std::optional<quint64> QVSynchronizer::storeCursor()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? database->dbSyncCursor().storedUsn() : std::nullopt;
}

// Callers judge success by the returned cursor. When a write fails the old value comes back, so
// handlePullPage sees no progress and ends the pass, and pageStored and finish answer false.
quint64 QVSynchronizer::updateLocalUSNWithResponseUSN(quint64 usn)
{
    const auto store = syncInfo();
    if (!store)
        return 0;
    const quint64 stored = localMaxUsn();
    // An equal or lower number writes nothing, so raising to the same value twice costs no disk
    // write.
    if (stored >= usn)
        return stored;
    // The store's copy first, after the rows it counts: a store that loses them loses it too.
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (database && !QVLogCheckError(database->dbSyncCursor().setStoredUsn(usn)))
        return stored;
    store->setUnsignedInteger(usn, QVKeyLocalMaxUSN);
    if (!QVLogCheckError(store->synchronize()))
        return stored;
    return usn;
}

bool QVSynchronizer::matchCursorToStore()
{
    const auto store = syncInfo();
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!store || !database)
        return false;
    const quint64 cursor = store->unsignedIntegerForKey(QVKeyLocalMaxUSN);
    const std::optional<quint64> kept = database->dbSyncCursor().storedUsn();
    // No copy is different from a copy of 0: a copy of 0 under a higher cursor means that
    // everything must be pulled again, and that case falls through to the lowering below.
    if (!kept) {
        // A store from before the copy was kept, or a new one: it starts from the cursor.
        return QVLogCheckError(database->dbSyncCursor().setStoredUsn(cursor));
    }
    // A copy ahead of the cursor needs no repair. It can arise when a raise wrote the store and
    // stopped before the sync information; with a copy of 800 and a cursor of 700, the pull simply
    // fetches from 700 again.
    if (*kept >= cursor)
        return true;
    QVLogWarning(QStringLiteral("The store holds what the service sent up to usn:%1 only, the sync information counted "
                                "up to usn:%2 (the store lost writes, or a table made anew): the pull goes back to usn:%1")
                     .arg(*kept)
                     .arg(cursor));
    // Here the store is behind: with a copy of 500 and a cursor of 900, the cursor becomes 500,
    // and the objects after 500 are fetched again.
    store->setUnsignedInteger(*kept, QVKeyLocalMaxUSN);
    return QVLogCheckError(store->synchronize());
}

// ---- The pass ----

void QVSynchronizer::startSyncOperations()
{
    if (isSyncing())
        return;
    const qint64 current = ++gCurrentSyncID;
    setSyncing(true);
    setSyncState(1);
    // After a last ended run of 4 the new one must be 5; a 6 would mean that run 5 never finished.
    // The mismatch is only reported, and the pass goes on.
    if (current != gLastSyncID.load() + 1) {
        QVLogAssert(QStringLiteral("runSyncOperation: [ERROR] previous sync procedure is working, currentSyncID:%1, "
                                   "lastSyncID:%2")
                        .arg(current)
                        .arg(gLastSyncID.load()));
    }
    // One record for the whole pass: every page adds its flags to it.
    m_result.reset();
    // Held weakly, so a pass does not keep a closed store alive. handleReply compares it with the
    // store open when a reply arrives.
    m_passStore = QVDatabase::current();
    // Must come before the pull, whose address carries the cursor. A false answer does not stop
    // the pass, because localMaxUsn takes the lower of the two values anyway.
    matchCursorToStore();
    if (m_uploader)
        m_uploader->beginPass(*this);
    // False means that no request is under way, so no reply would ever come to end the pass.
    // Without the finish here the syncing flag would stay set and turn away each later start.
    if (!processOperation(QVOperation::operationOfPull(), false))
        finishSynchronize();
}

bool QVSynchronizer::processOperation(const QVOperation &operation, bool waitUntilDone)
{
    // False from this method means that no reply will follow, so the caller has to go on by
    // itself: nextAsyncRequest drops the operation, while the pull's callers end the pass.
    if (operation.uuid().isEmpty()) {
        QVLogCheck(false, QVLogCheckForm::ProcessError, "!isEmptyString(op.uuid)", __FILE__, __LINE__, Q_FUNC_INFO);
        return false;
    }
    const qint32 itemType = operation.itemType();
    if (itemType == ItemTypePull)
        return syncPull(operation, waitUntilDone);
    if (itemType == ItemTypeAudioList)
        return false;
    if (!isKnownUploadKind(itemType)) {
        QVReportLog(QStringLiteral("app"),
                    QStringLiteral("Unknown QVOperation type:%1").arg(QVOperation::itemType2Str(itemType)), QString());
        return false;
    }
    // The uploader may set the pass's status to QVSyncStatusStoreFailed before it answers false;
    // nextAsyncRequest reads that to keep the operation in the log.
    return m_uploader && m_uploader->sendOperation(*this, operation, waitUntilDone);
}

bool QVSynchronizer::syncPull(const QVOperation &operation, bool waitUntilDone)
{
    // Read afresh for each page, so every request starts from what the previous page managed to
    // store.
    const quint64 usn = localMaxUsn();
    // While the service gives no reply, each pass tries the same pull again: said once.
    if (m_unansweredPullFrom != usn)
        QVLogInfo(QStringLiteral("pulling from usn:%1").arg(usn));
    const std::shared_ptr<QVHttpClient> client = QVHttpClient::sharedInstance();
    if (!QVLogProcessError(client != nullptr))
        return false;
    // The reply has to come back to handleReply, which starts the next step; with another delegate
    // on the client the pass would stop here.
    client->setDelegate(this);
    client->startRequestQVOperation(QVariant::fromValue(operation), HttpGET, pagePath("/api/4/pull", usn), json(),
                                    waitUntilDone);
    return true;
}

void QVSynchronizer::nextAsyncPull()
{
    // The stop flag is looked at between requests only: a page already on its way is still stored
    // and its cursor raised before the pass ends here.
    if (forceStopSyncFlag()) {
        QVLogInfo(QStringLiteral("Force Quit"));
        finishSynchronize();
        return;
    }
    if (!processOperation(QVOperation::operationOfPull(), false))
        finishSynchronize();
}

void QVSynchronizer::nextAsyncRequest()
{
    if (forceStopSyncFlag()) {
        QVLogInfo(QStringLiteral("Force Quit"));
        finishSynchronize();
        return;
    }
    if (m_uploader) {
        // The top of the log is read again on every turn. The loop goes round only after an
        // operation was removed; once a request has started the method returns, and the reply
        // leads back here through handleReply.
        while (const std::optional<QVOperation> operation = QVOperation::getTopOperation()) {
            // Clears the status left by an earlier reply, so the check for QVSyncStatusStoreFailed
            // below sees only what this operation's sending set.
            m_result.statusCode = 200;
            if (processOperation(*operation, false))
                return;
            // The uploader could not store what the upload needs: it stays for the next pass.
            if (m_result.statusCode == QVSyncStatusStoreFailed) {
                finishSynchronize();
                return;
            }
            // It cannot be sent: drop it, or stop when even that fails, so the log is never
            // walked for ever.
            if (!QVLogProcessError(QVOperation::removeOpLog(*operation))) {
                m_result.statusCode = QVSyncStatusStoreFailed;
                finishSynchronize();
                return;
            }
        }
    } else {
        QVLogInfo(QStringLiteral("no uploader: the operation log stays for a later pass"));
    }
    // Reached with an empty log or without an uploader. The pass as a whole counts as a success,
    // whatever status the reply to a single upload had left in the record.
    m_result.statusCode = 200;
    if (m_logSyncException)
        QVErrorLog::logSuccess();
    finishSynchronize();
}

void QVSynchronizer::finishSynchronize()
{
    // Flags, counter and in-memory lists are all settled before syncDone goes out at the end, so a
    // slot that starts the next pass from it is not turned away.
    setSyncing(false);
    // State 2 says only that the pass ended, even after an error; the outcome is in the result's
    // statusCode. State 3 is set by checkout alone.
    setSyncState(2);
    setForceStopSyncFlag(false);
    // Reloaded before the application is told, so whoever reacts to the end of the pass finds the
    // lists with the pulled objects.
    QVGlobalData::sharedInstance().reloadData();
    gLastSyncID.store(gCurrentSyncID.load());
    // An upload awaiting its answer whose operation left the log by another road (refused, or its
    // object replaced by the pull) is awaited no more.
    QVUnansweredUpload::forgetSettled();
    // A pass that got no reply leaves the telling to the shell, which says it once.
    if (m_result.statusCode != 0)
        QVLogInfo(QStringLiteral("sync done: %1").arg(m_result.description()));
    QVEditMessagePost::postSyncDone(m_result);
    Q_EMIT syncDone(m_result.statusCode);
}

// ---- Replies ----

void QVSynchronizer::httpRequestDidFinish(const QVHttpRequestOperationPtr &request)
{
    // Answers and transport failures take the same road; handleReply tells them apart by the
    // request's status.
    handleReply(request);
}

void QVSynchronizer::httpRequestDidFail(const QVHttpRequestOperationPtr &request)
{
    handleReply(request);
}

void QVSynchronizer::handleReply(const QVHttpRequestOperationPtr &request)
{
    if (!request)
        return;
    const QVOperation operation = request->operation().value<QVOperation>();
    // Sorted out before m_result is touched: a calendar reply may arrive in the middle of a pass
    // and must not overwrite that pass's status.
    if (operation.itemType() == ItemTypeCalendarPull) {
        handleCalendarReply(request);
        return;
    }
    // For a blocking request the reply is applied, but no next step is started and the pass is not
    // finished from here; that is left to the caller that waited.
    const bool blocking = request->isBlocking();
    m_result.statusCode = request->statusCode();
    m_result.noReply = request->noReply();
    m_result.retryAfterSeconds = retryAfterOf(*request);
    // A store closed since (a sign-out) is no longer the pass's either.
    const std::shared_ptr<QVDatabase> store = QVDatabase::current();
    // The test for no store is needed on its own: with the pass's store gone and none open, both
    // pointers would be null and compare equal.
    if (!store || store != m_passStore.lock()) {
        QVLogWarning(QStringLiteral("The store changed during the pass: the reply of %1 is not applied")
                         .arg(operation.description()));
        if (!blocking)
            finishSynchronize();
        return;
    }

    if (operation.opType() == OpTypePull) {
        // Remembers where a pull went unanswered so that syncPull does not log the same try again.
        // Any reply, even an error status, clears it.
        m_unansweredPullFrom = request->statusCode() == 0 ? std::optional(localMaxUsn()) : std::nullopt;
        if (request->statusCode() != 200) {
            // A pass without a reply is the shell's to report (once while the service stays
            // unreachable).
            if (request->statusCode() != 0)
                QVLogError(QStringLiteral("pull answered %1 (%2): the pass ends")
                               .arg(request->statusCode())
                               .arg(request->failed() ? request->errorString() : QVReplyExcerpt(request->responseData())));
            if (!blocking)
                finishSynchronize();
            return;
        }
        const PageStep step = handlePullPage(request);
        if (blocking)
            return;
        // Done leads straight into the upload, so the operation log is sent only after the pull
        // has caught up with the service.
        switch (step) {
        case PageStep::NextPage:
            nextAsyncPull();
            break;
        case PageStep::Done:
            nextAsyncRequest();
            break;
        case PageStep::EndPass:
            finishSynchronize();
            break;
        }
        return;
    }

    if (!m_uploader) {
        QVLogAssert(QStringLiteral("a reply for %1 without an uploader").arg(operation.description()));
        if (!blocking)
            finishSynchronize();
        return;
    }
    const QVUploadStep step = m_uploader->handleReply(*this, operation, request);
    if (blocking)
        return;
    switch (step) {
    case QVUploadStep::Next:
        nextAsyncRequest();
        break;
    // The reply to the uploader's own request enters handleReply again and decides the next step
    // then; starting one here would put two requests in flight.
    case QVUploadStep::Wait:
        break;
    case QVUploadStep::EndPass:
        finishSynchronize();
        break;
    case QVUploadStep::PullThenNext:
        // The pull's last page goes on with the upload by itself.
        nextAsyncPull();
        break;
    }
}

std::optional<qint64> QVSynchronizer::applyPage(const QByteArray &body, QVSyncResult &flags, bool fromCheckout,
                                                quint64 &usn, quint64 &maxUsn)
{
    // No exceptions: a truncated body or invalid UTF-8 is simply not an object. The tasks are read
    // straight from the text, the rest of the page as a document.
    const std::optional<QVDownloadedPage> page = QVDownloadedPage::read(body);
    if (!page) {
        QVLogError(QStringLiteral("a page that is not a JSON object (%1 bytes): the cursor stays").arg(body.size()));
        return QVSyncStatusBadReply;
    }
    const json &reply = page->members();
    // The tasks are counted from the page's own task list and the other kinds from the document; a
    // list that is absent adds nothing. A total of 1024 passes, while 1000 tasks with 25 tags make
    // 1025 and the page is refused before anything is stored.
    qsizetype objects = page->hasTaskList() ? qsizetype(page->tasks().size()) : 0;
    for (const char *key : kPageLists) {
        const auto it = reply.find(key);
        if (it != reply.end() && it->is_array())
            objects += qsizetype(it->size());
    }
    if (objects > pageLength) {
        QVLogError(QStringLiteral("a page of %1 objects, more than the %2 asked for: refused").arg(objects).arg(pageLength));
        return QVSyncStatusBadReply;
    }
    usn = unsignedValue(reply, "usn");
    maxUsn = unsignedValue(reply, "max_usn");
    QVDataCatcher::Outcome outcome;
    // A false result alone is logged and the page still counts. Only a storage failure holds the
    // cursor back, because those objects would otherwise be passed over by the next pull.
    const bool parsedOK = QVDataCatcher::sharedInstance().catchPage(*page, flags, fromCheckout, &outcome);
    QVLogCheckError(parsedOK);
    if (outcome.storageFailed) {
        QVLogError(QStringLiteral("objects of a page could not be stored: the cursor stays, the page comes again"));
        return QVSyncStatusStoreFailed;
    }
    // A cursor above the service's maximum would skip objects that later receive the numbers in
    // between, so usn 120 with a maximum of 100 is taken as 100.
    if (usn > maxUsn) {
        QVLogWarning(QStringLiteral("Found an object with USN:%1 > MaxUSN:%2").arg(usn).arg(maxUsn));
        usn = maxUsn;
    }
    return std::nullopt;
}

QVSynchronizer::PageStep QVSynchronizer::handlePullPage(const QVHttpRequestOperationPtr &request)
{
    quint64 usn = 0;
    quint64 maxUsn = 0;
    // Taken before the page is applied, to tell afterwards whether the page moved the cursor at
    // all.
    const quint64 before = localMaxUsn();
    if (const std::optional<qint64> failure = applyPage(request->responseData(), m_result, false, usn, maxUsn)) {
        m_result.statusCode = *failure;
        return PageStep::EndPass;
    }
    m_result.maxUsn = maxUsn;
    const quint64 after = updateLocalUSNWithResponseUSN(usn);
    // Tested before the stall check, because a client that is up to date gets a page that moves
    // nothing: 2500 before, 2500 after and a maximum of 2500 is the normal end. With 0 before,
    // 1000 after and the same maximum, the next page is asked for.
    if (after >= maxUsn) {
        markMediasPulled();
        return PageStep::Done;
    }
    // Asking again from an unmoved cursor would request the same page without end.
    if (after <= before) {
        QVLogError(QStringLiteral("a page left the cursor at %1 below max_usn %2: the pull ends").arg(after).arg(maxUsn));
        m_result.statusCode = QVSyncStatusPullStalled;
        return PageStep::EndPass;
    }
    return PageStep::NextPage;
}

// ---- First download ----

bool QVSynchronizer::everDownloadData() const
{
    if (localMaxUsn() != 0)
        return true;
    // A store that was downloaded into but must pull again from the start (the opening re-made a
    // table of synced objects) keeps a copy of 0 under the cursor: its next pass pulls from the
    // start, in the background, rather than a first download holding the sign-in up.
    const auto store = syncInfo();
    // A cursor of 900 over a copy of 0 makes localMaxUsn 0 and still answers true here; with both
    // at 0 nothing was ever downloaded and the answer is false.
    return store && store->unsignedIntegerForKey(QVKeyLocalMaxUSN) != 0 && storeCursor() == std::optional<quint64>(0);
}

bool QVSynchronizer::checkout()
{
    // Set for the whole download, so startSyncOperations turns away any pass meanwhile.
    setSyncing(true);
    setSyncState(1);
    m_result.reset();
    ++gCurrentSyncID;

    QVSyncResult page;
    // Has to precede the construction of pages, which takes its starting point from localMaxUsn.
    matchCursorToStore();
    QVCheckoutPages pages(*this);
    quint64 previous = pages.cursor();
    for (;;) {
        if (forceStopSyncFlag()) {
            QVLogInfo(QStringLiteral("Force Quit"));
            page = QVSyncResult::syncResultWithCode(0);
            break;
        }
        page = pullOfCheckout(pages);
        if (page.statusCode != 200)
            break;
        // Includes pages not yet committed; the committed cursor alone would stand still between
        // commits and look like a stall.
        const quint64 local = pages.cursor();
        if (local >= page.maxUsn)
            break;
        if (local <= previous) {
            QVLogError(QStringLiteral("a checkout page left the cursor at %1 below max_usn %2").arg(local).arg(page.maxUsn));
            page.statusCode = QVSyncStatusPullStalled;
            break;
        }
        previous = local;
    }
    // Runs after an error or a stop request too, so the pages already stored are kept. A failed
    // commit replaces only a 200: an earlier error stays as the reported cause.
    if (!pages.finish() && page.statusCode == 200)
        page = QVSyncResult::syncResultWithCode(QVSyncStatusStoreFailed);
    setSyncResult(page);

    const bool success = page.statusCode == 200;
    if (success)
        QVErrorLog::logSuccess();
    else
        QVLogProcessError(success);
    gLastSyncID.store(gCurrentSyncID.load());
    setForceStopSyncFlag(false);
    setSyncing(false);
    // The end is told through syncStateChanged and the return value; unlike a pass, a first
    // download emits no syncDone.
    setSyncState(success ? 2 : 3);
    return success;
}

QVSyncResult QVSynchronizer::pullOfCheckout()
{
    // With a transaction holder of its own, the single page is committed by the finish below
    // instead of waiting for others.
    QVCheckoutPages pages(*this);
    QVSyncResult page = pullOfCheckout(pages);
    if (!pages.finish() && page.statusCode == 200)
        page = QVSyncResult::syncResultWithCode(QVSyncStatusStoreFailed);
    return page;
}

QVSyncResult QVSynchronizer::pullOfCheckout(QVCheckoutPages &pages)
{
    const quint64 usn = pages.cursor();
    const std::shared_ptr<QVHttpClient> client = QVHttpClient::sharedInstance();
    if (!QVLogProcessError(client != nullptr))
        return QVSyncResult::syncResultWithCode(0);
    const QVHttpRequestOperationPtr request = client->startRequest(HttpGET, pagePath("/api/4/checkout", usn), json());
    // The status is read as soon as the call returns, so no delegate is involved here. A missing
    // request counts as status 0, like a service that gave no reply.
    QVSyncResult page = QVSyncResult::syncResultWithCode(request ? request->statusCode() : 0);
    page.noReply = request ? request->noReply() : QVNoReply::None;
    if (!request || page.statusCode != 200)
        return page;
    quint64 pageUsn = 0;
    quint64 maxUsn = 0;
    // The answer may be ignored: without a transaction pageStored raises the cursor directly after
    // this page.
    pages.beginPage();
    // On failure pageStored is not called, so the cursor stays before this page and a later
    // download asks for it again.
    if (const std::optional<qint64> failure = applyPage(request->responseData(), m_result, true, pageUsn, maxUsn)) {
        page.statusCode = *failure;
        return page;
    }
    if (!pages.pageStored(pageUsn)) {
        page.statusCode = QVSyncStatusStoreFailed;
        return page;
    }
    page.maxUsn = maxUsn;
    return page;
}

// ---- The pages of a first download ----

QVCheckoutPages::QVCheckoutPages(QVSynchronizer &synchronizer)
    : m_synchronizer(synchronizer), m_storedUsn(synchronizer.localMaxUsn())
{
}

QVCheckoutPages::~QVCheckoutPages()
{
    // Covers an exit that skipped finish. After an earlier finish there is no transaction left and
    // the cursor already stands at m_storedUsn, so the second call changes nothing.
    finish();
}

quint64 QVCheckoutPages::cursor() const
{
    // With 2048 committed and pages up to 5120 waiting in the open transaction, the next page is
    // asked from 5120.
    return std::max(m_storedUsn, m_synchronizer.localMaxUsn());
}

bool QVCheckoutPages::beginPage()
{
    if (m_transaction)
        return true;
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!db)
        return false;
    auto transaction = std::make_unique<QVDBTransaction>(*db);
    // One begun by someone else is not ours to commit: the cursor could then run ahead.
    if (!transaction->isActive() || !transaction->ownsTransaction())
        return false;
    m_transaction = std::move(transaction);
    return true;
}

bool QVCheckoutPages::pageStored(quint64 usn)
{
    // The maximum keeps a page that reports a lower number from moving the next request backwards.
    m_storedUsn = std::max(m_storedUsn, usn);
    if (!m_transaction)
        return m_synchronizer.updateLocalUSNWithResponseUSN(usn) >= usn;
    ++m_openPages;
    // Pages 1 to 15 only count and answer true; the 16th calls finish, and its commit decides the
    // answer.
    return m_openPages < pagesPerCommit || finish();
}

bool QVCheckoutPages::finish()
{
    m_openPages = 0;
    // Moving the transaction out leaves the member empty whatever the commit does, so the next
    // beginPage opens a new one.
    const std::unique_ptr<QVDBTransaction> transaction = std::move(m_transaction);
    if (transaction && !QVLogCheckError(transaction->commit())) {
        // Undone: the open pages come again from the committed cursor.
        m_storedUsn = m_synchronizer.localMaxUsn();
        return false;
    }
    // Reached only after the commit or with nothing open. If the cursor is already there, nothing
    // is written and the answer is true.
    return m_synchronizer.updateLocalUSNWithResponseUSN(m_storedUsn) >= m_storedUsn;
}

// ---- Side requests ----

void QVSynchronizer::requestGCalSync()
{
    const std::shared_ptr<QVHttpClient> client = QVHttpClient::sharedInstance();
    if (!QVLogProcessError(client != nullptr))
        return;
    client->setDelegate(this);
    // Sent directly and not through processOperation, which would refuse an operation with an
    // empty id. Its item type is what lets handleReply recognise the answer.
    client->postQuorvaSyncOperation(HttpGET, QStringLiteral("/api/4/calendar/pull"), QString(),
                                    QVariant::fromValue(QVOperation(OpTypeNone, ItemTypeCalendarPull, QString())),
                                    false);
}

void QVSynchronizer::handleCalendarReply(const QVHttpRequestOperationPtr &request)
{
    if (request->failed()) {
        // Told all the same (status 0 when no reply came), so that the user hears of it; nothing
        // was pulled, so no pass follows.
        QVLogError(QStringLiteral("calendar pull failed: %1 %2").arg(request->statusCode()).arg(request->errorString()));
        Q_EMIT calendarPullDidRespond(request->statusCode(), request->responseString());
        return;
    }
    // An answer other than 200 is logged, yet it is still passed on and followed by a pass; only a
    // failed request returns without one.
    if (request->statusCode() != 200)
        QVLogError(QStringLiteral("calendar pull answered %1").arg(request->statusCode()));
    Q_EMIT calendarPullDidRespond(request->statusCode(), request->responseString());
    // What the calendar brought is fetched by a pass of its own; a running pass goes on as it is.
    startSyncOperations();
}

std::optional<QString> QVSynchronizer::resetQuorvaEmailAddress()
{
    const std::shared_ptr<QVHttpClient> client = QVHttpClient::sharedInstance();
    if (!client)
        return std::nullopt;
    const QVHttpRequestOperationPtr request =
        client->startRequest(HttpGET, QStringLiteral("/api/4/users/reset/email_to_task_address"), json());
    if (!request || request->statusCode() != 200)
        return std::nullopt;
    const QByteArray body = request->responseData();
    // The last argument turns exceptions off: a malformed body gives a discarded value, which is
    // not an object and ends at the next check.
    const json reply = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!reply.is_object())
        return std::nullopt;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object())
        return std::nullopt;
    const auto address = data->find("email_to_task_address");
    // The type is tested first because get_ref throws when the value is not a string. An empty
    // address counts as none.
    if (address == data->end() || !address->is_string() || address->get_ref<const std::string &>().empty())
        return std::nullopt;
    return QString::fromStdString(address->get<std::string>());
}
