#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <functional>

// Runs `call` at once on the main thread (or when there is no application object); from any
// other thread queues it to the main thread and returns at once.
inline void KWRunOnMainThread(std::function<void()> call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}
