#pragma once

#include "QVHttpRequestOperation.h"

#include <QString>
#include <functional>

// What the application shell needs of one sync pass's outcome.
struct QVShellSyncResult
{
    int statusCode = 0;   // HTTP status of the last reply; 0 when none came
    bool tasksUpdated = false;
    bool projectsUpdated = false;
    // A kind the lists show changed: tags, projects, contexts, tasks, boxes, filters, comments,
    // subtasks, goals or notices (not contacts, guide tips or daily reviews).
    bool listsUpdated = false;
    QVNoReply noReply = QVNoReply::None;   // with status 0: why no reply came
    // Contacts came: the program's list of contacts (the names of senders and assignees) is read
    // again and the lists shown with it.
    bool contactsUpdated = false;
    // A refusal for a limit (429, 503): the seconds the service asked to wait; 0 when it named none.
    int retryAfterSeconds = 0;
    // Daily review records came (another computer's rate or notes of a day).
    bool dailyReviewsUpdated = false;
    // Collection triggers came (another computer's added, renamed or deleted triggers).
    bool guideTipsUpdated = false;
};

// The shell's one road to the synchroniser: start a pass, ask whether one runs, and hear its
// result on the main thread. The synchroniser reports "not running" before it delivers a result
// and holds no lock while the result is handled. Also carries the sign-in's first download and
// the stop request of sign-out.
class QVShellSync
{
public:
    using ResultHandler = std::function<void(const QVShellSyncResult &)>;

    virtual ~QVShellSync() = default;

    // Starts an asynchronous pass (pull, then upload) unless one is running.
    virtual void start() = 0;
    virtual bool isRunning() const = 0;
    // Asks a running pass to stop; does not wait for it.
    virtual void requestStop() {}
    // True when a first download took place for the signed-in user.
    virtual bool everDownloadData() const = 0;
    // `downloaded`: the first download succeeded; `statusCode`: the status of its last reply.
    using DownloadDone = std::function<void(bool downloaded, int statusCode)>;
    // The first full download after sign-in, off the main thread so that the windows stay live;
    // `done` runs on the main thread when it has ended, never from inside this call. Until then
    // the main thread leaves the store alone. A pass still running (asked to stop at sign-out)
    // ends before the download starts. A stop request ends the download before its next page.
    virtual void downloadInitialData(DownloadDone done) = 0;
    // Stops a running first download and waits for its thread (at exit).
    virtual void finishDownload() {}
    // Asks the service to pull the linked calendar; its reply goes to the calendar reply handler
    // on the main thread (status 0 and no text when no reply came).
    virtual void requestCalendarPull() {}

    // Where results go (main thread). Replaces the previous receiver.
    void setResultHandler(ResultHandler handler) { m_handler = std::move(handler); }
    using CalendarReplyHandler = std::function<void(qint64 statusCode, const QString &replyText)>;
    void setCalendarReplyHandler(CalendarReplyHandler handler) { m_calendarHandler = std::move(handler); }

    // The synchroniser of this program, set at start-up; never null.
    static QVShellSync &shared();
    // Installs the shared pass (not owned; nullptr brings back the built-in stand-in).
    static void install(QVShellSync *pass);

protected:
    void deliver(const QVShellSyncResult &result)
    {
        if (m_handler)
            m_handler(result);
    }
    void deliverCalendarReply(qint64 statusCode, const QString &replyText)
    {
        if (m_calendarHandler)
            m_calendarHandler(statusCode, replyText);
    }

private:
    ResultHandler m_handler;
    CalendarReplyHandler m_calendarHandler;
};
