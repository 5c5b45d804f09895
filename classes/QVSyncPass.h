#pragma once

#include <QObject>
#include <QtGlobal>

// What the shell learns of one finished sync pass.
struct QVSyncPassResult
{
    qint64 statusCode = 200;          // the HTTP status that decided the pass; 0 when no reply came
    bool hasUpdateFromSync = false;   // the pass stored something the lists show
    bool tasksUpdated = false;
    bool projectsUpdated = false;
};

// The shell's one road to the synchroniser: start a pass, ask whether one runs, hear its end.
// The windows and menu actions call current(); start-up installs the real synchroniser's
// adapter with setCurrent, tests a recording fake. Until then current() is an idle stand-in
// that starts nothing. Main thread only; passFinished is emitted on the main thread.
class QVSyncPass : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts an asynchronous pass unless one is running.
    virtual void startPass() = 0;
    virtual bool isPassRunning() const = 0;

    // Not owned; nullptr puts the idle stand-in back.
    static void setCurrent(QVSyncPass *pass);
    static QVSyncPass &current();

Q_SIGNALS:
    void passFinished(const QVSyncPassResult &result);
};
