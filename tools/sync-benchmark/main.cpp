// Times the first download of a large account from the local sync service (on loopback, over TLS)
// in one run, and compares the time the applier takes to store the pages with a bare SQLite
// insert of the very rows it stored:
//   - fetch: every "/api/4/checkout" page of the account, as the first download asks for them;
//   - apply: QVDataCatcher storing those pages into a fresh user database, as in a checkout;
//   - bare: one prepared INSERT of the stored rows into a fresh copy of the template, committing
//     as often as the checkout does (every few pages' worth of rows), and in one transaction;
//   - for comparison, the apply with each page parsed as a whole document and its tasks read
//     from it, into another fresh database;
//   - the reading of the pages alone, against parsing each as a whole document.
// Each round uses fresh databases; the medians are printed, with the ratios to the bare insert of
// the whole first download (fetch and apply) and of the apply alone.
//
//   quorva-sync-benchmark [task count] [rounds]

#include "SyncService.h"

#include "QVDataCatcher.h"
#include "QVDownloadedPage.h"
#include "QVHttpClient.h"
#include "QVHttpSettings.h"
#include "QVKeychainMemory.h"
#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVServerRegion.h"
#include "QVServices.h"
#include "QVSyncResult.h"
#include "QVSynchronizer.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include "../BenchmarkTasks.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

namespace {

using namespace Benchmark;

const QString kEmail = QStringLiteral("bench@example.org");
const QString kPassword = QStringLiteral("bench password");

// Every page of the account, fetched as the first download fetches them.
std::vector<QByteArray> fetchPages(double &elapsed)
{
    std::vector<QByteArray> pages;
    QElapsedTimer timer;
    timer.start();
    quint64 usn = 0;
    for (;;) {
        const auto request = QVHttpClient::sharedInstance()->startRequest(
            HttpGET, QStringLiteral("/api/4/checkout?usn=%1&length=%2").arg(usn).arg(QVSynchronizer::pageLength),
            nlohmann::json());
        if (!request || request->statusCode() != 200)
            fail(QStringLiteral("checkout page from usn %1: status %2").arg(usn).arg(request ? request->statusCode() : 0));
        pages.push_back(request->responseData());
        const nlohmann::json page = nlohmann::json::parse(pages.back().toStdString());
        const quint64 next = QVSynchronizer::unsignedValue(page, "usn");
        if (next >= QVSynchronizer::unsignedValue(page, "max_usn") || next <= usn)
            break;
        usn = next;
    }
    elapsed = milliseconds(timer);
    return pages;
}

// Stores the pages as a checkout does: read (the tasks straight from the text), apply into the
// pages' transaction, commit every few pages and raise the cursor after each commit.
// With `asDocuments`, each page is parsed as a whole document instead and its tasks read from it
// (the reading the pages had before), for comparison.
double applyPages(const std::vector<QByteArray> &pages, bool asDocuments = false)
{
    QVSynchronizer synchronizer;
    QElapsedTimer timer;
    timer.start();
    QVCheckoutPages stored(synchronizer);
    for (const QByteArray &body : pages) {
        stored.beginPage();
        QVSyncResult result;
        QVDataCatcher::Outcome outcome;
        QVDataCatcher &catcher = QVDataCatcher::sharedInstance();
        bool ok = false;
        quint64 usn = 0;
        if (asDocuments) {
            const nlohmann::json page = nlohmann::json::parse(body.constData(), body.constData() + body.size());
            ok = catcher.catchMixedObjects(&page, result, true, &outcome);
            usn = QVSynchronizer::unsignedValue(page, "usn");
        } else if (const std::optional<QVDownloadedPage> page = QVDownloadedPage::read(body)) {
            ok = catcher.catchPage(*page, result, true, &outcome);
            usn = QVSynchronizer::unsignedValue(page->members(), "usn");
        }
        if (!ok || outcome.storageFailed || !stored.pageStored(usn))
            fail(QStringLiteral("apply a page"));
    }
    if (!stored.finish())
        fail(QStringLiteral("commit the last pages"));
    return milliseconds(timer);
}

// Reads every page as the apply reads it (QVDownloadedPage), or, with `asDocuments`, parses each
// as a whole document; the reading alone, with no store.
double readPages(const std::vector<QByteArray> &pages, bool asDocuments)
{
    QElapsedTimer timer;
    timer.start();
    size_t read = 0;
    for (const QByteArray &body : pages) {
        if (asDocuments)
            read += nlohmann::json::parse(body.constData(), body.constData() + body.size()).at("tasks").size();
        else if (const std::optional<QVDownloadedPage> page = QVDownloadedPage::read(body))
            read += page->tasks().size();
    }
    if (read == 0)
        fail(QStringLiteral("read the pages"));
    return milliseconds(timer);
}

} // namespace

int main(int argc, char *argv[])
{
    // Settings, keychain and files stay inside a temporary home.
    QTemporaryDir home;
    if (!home.isValid())
        fail(QStringLiteral("make a temporary home"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    if (count <= 0 || rounds <= 0) {
        out() << "usage: quorva-sync-benchmark [task count] [rounds]\n";
        return 2;
    }
    QVInstallServices();
    const QTemporaryDir root;
    if (!root.isValid())
        fail(QStringLiteral("make a temporary folder"));

    // The service with the account.
    const QString certificate = root.filePath(QStringLiteral("cert.pem"));
    const QString key = root.filePath(QStringLiteral("key.pem"));
    SyncServiceThread service;
    QString error;
    if (!makeServiceCertificate(certificate, key, {QStringLiteral("localhost")}, &error)
        || !service.start(root.filePath(QStringLiteral("service.sqlite")), certificate, key, 0, 0, &error)
        || !service.store().createAccount(kEmail, kPassword, QString::fromLatin1(SyncService::international), &error))
        fail(error);
    {
        const QVDate today = QVDate::today();
        std::vector<nlohmann::json> wires;
        wires.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            wires.push_back(makeTask(i, today)->toDictionary());
        service.store().addObjects(service.store().account(kEmail)->uuid, QStringLiteral("tasks"), wires);
    }
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    for (const auto &[region, setting] : {std::pair{SyncService::international, QVKeyAPIHostInternational},
                                          std::pair{SyncService::mainlandChina, QVKeyAPIHostMainlandChina}})
        defaults.setObject(QStringLiteral("localhost:%1").arg(service.service().port(QString::fromLatin1(region))), setting);
    defaults.setObject(certificate, QVKeyServerCAFile);
    QVKeychain::setInstance(std::make_unique<QVKeychainMemory>());
    QVUserAccount::currentAccount().setEmail(kEmail);
    QVUserAccount::keychainSaveAccount(kEmail, kPassword);
    QVServerRegion::forget();
    QVHttpClient::reset();

    std::vector<double> fetches;
    std::vector<double> applies;
    std::vector<double> bares;         // committing as the checkout commits
    std::vector<double> singleBares;   // in one transaction
    std::vector<double> documentApplies;
    std::vector<double> reads;
    std::vector<double> documentReads;
    size_t pageCount = 0;
    for (int round = 0; round < rounds; ++round) {
        double fetched = 0;
        const std::vector<QByteArray> pages = fetchPages(fetched);
        pageCount = pages.size();
        fetches.push_back(fetched);
        const QString storePath = openStore(root, QStringLiteral("store-%1").arg(round));
        QVPropertyList::sharedInstanceReset();
        applies.push_back(applyPages(pages));
        StoredRows rows;
        readStoredRows(storePath, "ztask", rows);
        if (rows.rowCount() != size_t(count))
            fail(QStringLiteral("stored %1 of %2 tasks").arg(rows.rowCount()).arg(count));
        bares.push_back(bareInsert(freshTemplateCopy(root, QStringLiteral("bare-%1").arg(round)), rows,
                                   size_t(QVCheckoutPages::pagesPerCommit) * size_t(QVSynchronizer::pageLength)));
        singleBares.push_back(bareInsert(freshTemplateCopy(root, QStringLiteral("single-%1").arg(round)), rows));
        openStore(root, QStringLiteral("documents-%1").arg(round));
        QVPropertyList::sharedInstanceReset();
        documentApplies.push_back(applyPages(pages, true));
        reads.push_back(readPages(pages, false));
        documentReads.push_back(readPages(pages, true));
    }
    out() << QStringLiteral("%1 tasks in %2 pages, %3 rounds\n").arg(count).arg(pageCount).arg(rounds);
    out() << QStringLiteral("fetch (TLS on loopback, median): %1\n").arg(figure(median(fetches)));
    std::vector<double> downloads;
    for (size_t i = 0; i < fetches.size() && i < applies.size(); ++i)
        downloads.push_back(fetches[i] + applies[i]);
    printRatio(QStringLiteral("first download (fetch and apply) against a bare insert"), downloads, bares);
    printRatio(QStringLiteral("apply against a bare insert committing as often"), applies, bares);
    printRatio(QStringLiteral("apply against a bare insert in one transaction"), applies, singleBares);
    printRatio(QStringLiteral("apply, pages parsed as documents, against a bare insert"), documentApplies, bares);
    printRatio(QStringLiteral("reading the pages alone, against parsing them as documents"), reads, documentReads);
    out().flush();
    return 0;
}
