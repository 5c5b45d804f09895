#pragma once

// Fakes of the application delegate's neighbours: a sync pass the test finishes by hand, and
// windows that record what they were asked.

#include "QVShellWindows.h"
#include "QVShellSync.h"

#include "AppDelegate.h"
#include "Project.h"
#include "QVObject.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>

namespace ShellTest {

class FakeShellSync final : public QVShellSync
{
public:
    void start() override
    {
        calls << QStringLiteral("start");
        running = true;
    }
    bool isRunning() const override { return running; }
    void requestStop() override { calls << QStringLiteral("stop"); }
    bool everDownloadData() const override { return everDownloaded; }
    // The download ends at the next turn of the event loop with downloadStatus.
    void downloadInitialData(DownloadDone done) override
    {
        calls << QStringLiteral("download");
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, status = downloadStatus] { done(status == 200, status); },
            Qt::QueuedConnection);
    }
    // Ends the running pass: not running first, then the result.
    void finish(int status, bool tasksUpdated = false, bool projectsUpdated = false, QVNoReply noReply = QVNoReply::None,
                int retryAfterSeconds = 0)
    {
        running = false;
        deliver(QVShellSyncResult{status, tasksUpdated, projectsUpdated, tasksUpdated || projectsUpdated, noReply, false,
                                  retryAfterSeconds});
    }
    qsizetype starts() const { return calls.count(QStringLiteral("start")); }
    void requestCalendarPull() override { calls << QStringLiteral("calendar"); }
    // The service's answer to the calendar pull.
    void answerCalendarPull(qint64 status, const QString &text) { deliverCalendarReply(status, text); }

    QStringList calls;
    bool running = false;
    bool everDownloaded = false;
    int downloadStatus = 200;
};

// Runs the first half of the sign-in hand-over and waits for its outcome, which arrives later on
// the main thread. False when it failed or did not arrive within a minute.
inline bool handOverFirstHalf(AppDelegate &app, int *statusCode = nullptr)
{
    QEventLoop loop;
    bool ended = false;
    bool signedIn = false;
    app.onLoginSuccess([&](bool ok, int status) {
        ended = true;
        signedIn = ok;
        if (statusCode)
            *statusCode = status;
        loop.quit();
    });
    if (!ended) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return ended && signedIn;
}

class RecordingWindows final : public QVShellWindows
{
public:
    void showMainWindow() override
    {
        calls << QStringLiteral("main");
        mainOpen = true;
    }
    void closeMainWindow() override
    {
        if (mainOpen)
            calls << QStringLiteral("close main");
        mainOpen = false;
    }
    bool hasMainWindow() const override { return mainOpen; }
    void startSpin() override { spinning = true; }
    void stopSpin() override { spinning = false; }
    void applicationDidSyncData(const QVShellSyncResult &result) override
    {
        calls << QStringLiteral("synced %1").arg(result.statusCode);
    }
    void presentLoginWindow(const QString &email) override
    {
        calls << QStringLiteral("login %1").arg(email);
        loginOpen = true;
    }
    bool isLoginWindowVisible() const override { return loginOpen; }
    void closeLoginWindow() override { loginOpen = false; }
    bool hasVisibleWindow() const override { return anyVisible; }
    void setEditWindowsAbove(bool above) override
    {
        calls << (above ? QStringLiteral("edit windows above") : QStringLiteral("edit windows normal"));
    }
    void clearMainWindowFocus() override { calls << QStringLiteral("clear focus"); }
    void alertWithMessage(const QString &message) override { alerts << message; }
    void alertCalendarPullError(qint64 statusCode, const QString &errorCode) override
    {
        alerts << QStringLiteral("calendar %1 %2").arg(statusCode).arg(errorCode.isNull() ? QStringLiteral("(none)") : errorCode);
    }
    void mainWindowDidUpdateItem(const std::shared_ptr<QVObject> &item) override
    {
        calls << QStringLiteral("updated %1").arg(item ? item->uuid() : QString());
    }
    void accountSettingsDidChange() override { calls << QStringLiteral("account settings"); }
    void suggestActivation(const std::shared_ptr<Project> &project, const QString &message,
                           KWAlertViewDelegate *delegate) override
    {
        Q_UNUSED(delegate);
        alerts << QStringLiteral("offer %1: %2").arg(project->title(), message);
        offers << project;
    }
    // An offer still shown that is settled goes, recorded as "withdrawn <title>".
    void withdrawActivationOffers(const std::function<bool(const Project &project)> &settled) override
    {
        for (qsizetype i = offers.size() - 1; i >= 0; --i) {
            if (settled(*offers.at(i)))
                calls << QStringLiteral("withdrawn %1").arg(offers.takeAt(i)->title());
        }
    }
    // The calls that open or close a window, in order.
    QStringList windowCalls() const
    {
        QStringList out;
        for (const QString &call : calls)
            if (!call.startsWith(QLatin1String("synced")) && !call.startsWith(QLatin1String("updated"))
                && !call.startsWith(QLatin1String("withdrawn")))
                out << call;
        return out;
    }

    QStringList calls;
    QStringList alerts;
    QList<std::shared_ptr<Project>> offers;   // the activation offers still shown
    bool mainOpen = false;
    bool loginOpen = false;
    bool anyVisible = true;
    bool spinning = false;
};

} // namespace ShellTest
