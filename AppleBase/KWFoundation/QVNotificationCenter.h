#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// The process-wide notification centre: named notices with a dictionary of details. Observers
// connect to notified() and filter by name. Delivery is direct: post() returns after every
// observer has run, on the posting thread (an observer whose context object lives on another
// thread connects with Qt::DirectConnection to keep it so). Code that must reach observers on
// the main thread posts with postOnMainThread().
class QVNotificationCenter : public QObject
{
    Q_OBJECT
public:
    static QVNotificationCenter &defaultCenter();

    void post(const QString &name, const QVariantMap &userInfo = {});
    // Posts directly when called on the main thread, else queues the post to the main thread
    // and returns at once.
    void postOnMainThread(const QString &name, const QVariantMap &userInfo = {});

Q_SIGNALS:
    void notified(const QString &name, const QVariantMap &userInfo);

private:
    QVNotificationCenter();
};
