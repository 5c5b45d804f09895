/*
 * Keeps a host-to-address map in memory behind a read-write lock and mirrors it to the user
 * defaults. Changes go through setIP(), which checks the address, updates the map under the lock
 * and then hands a copy to the main thread for writing. Lookups run on the global thread pool and
 * come back through the application object's event queue, so their results are stored and
 * announced on its thread. The lock is not recursive: a method holding it must not call another
 * that takes it.
 */
#include "QVDNSBreaker.h"

#include "KWMainThread.h"
#include "QVHttpSettings.h"
#include "QVUserDefaults.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <cstdio>

QVDNSBreaker::QVDNSBreaker()
    : m_exceptions{QStringLiteral("192.168")}
{
    m_hostName2IP = QVUserDefaults::standardUserDefaults().objectForKey(QVKeyIPCache).toMap();
}

QVariantMap QVDNSBreaker::hostName2ip() const
{
    QReadLocker locker(&m_lock);
    return m_hostName2IP;
}

QString QVDNSBreaker::IPForHostName(const QString &hostName)
{
    const QVariantMap map = hostName2ip();
    const auto it = map.constFind(hostName);
    if (it == map.constEnd())
        return QString();
    const QString address = it->toString();
    // Checked again on reading, since the saved map is loaded unchecked and the exceptions may
    // have changed since the entry was stored.
    if (isIPValid(address))
        return address;
    setIP(QString(), hostName);
    return QString();
}

void QVDNSBreaker::setIP(const QString &address, const QString &hostName)
{
    // Must run before the write lock is taken: isIPValid() read-locks through exceptions() and
    // would deadlock.
    const QString stored = isIPValid(address) ? address : QString();
    QVariantMap copy;
    {
        QWriteLocker locker(&m_lock);
        if (!stored.isEmpty())
            m_hostName2IP.insert(hostName, stored);
        else
            m_hostName2IP.remove(hostName);
        copy = m_hostName2IP;
    }
    persist(copy);
}

void QVDNSBreaker::persist(const QVariantMap &map)
{
    const auto write = [map] {
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.setObject(map, QVKeyIPCache);
        defaults.synchronize();
    };
    KWRunOnMainThread(write);
}

bool QVDNSBreaker::isIPValid(const QString &address) const
{
    if (address.isEmpty())
        return false;
    // Only the number of parts is tested, not their content. An address beginning with the default
    // exception "192.168" can have its four parts and still fail the prefix test below.
    if (address.split(QLatin1Char('.')).size() < 4)
        return false;
    for (const QString &prefix : exceptions()) {
        if (address.startsWith(prefix))
            return false;
    }
    return true;
}

void QVDNSBreaker::checkAndUpdateIPWithHost(const QString &hostName)
{
    if (hostName.isEmpty())
        return;
    // No signal follows from here; hostLookedUp is emitted only after a lookup.
    if (isIPValid(hostName2ip().value(hostName).toString()))
        return;
    QPointer<QVDNSBreaker> self(this);
    QThreadPool::globalInstance()->start([self, hostName] {
        const QString address = IPAddressForHost(hostName);
        // The cache may go while the lookup runs: the answer goes to the application object,
        // which outlives it, and is dropped there when the cache is gone.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(app, [self, hostName, address] {
            if (!self)
                return;
            // A failed lookup leaves the map alone but is still announced, with a null text.
            if (!address.isEmpty())
                self->setIP(address, hostName);
            Q_EMIT self->hostLookedUp(hostName, address);
        }, Qt::QueuedConnection);
    });
}

QStringList QVDNSBreaker::exceptions() const
{
    QReadLocker locker(&m_lock);
    return m_exceptions;
}

void QVDNSBreaker::setExceptions(const QStringList &prefixes)
{
    QWriteLocker locker(&m_lock);
    m_exceptions = prefixes;
}

QString IPAddressForHost(const QString &hostName)
{
    const QHostInfo info = QHostInfo::fromName(hostName);
    if (info.error() != QHostInfo::NoError) {
        std::printf("gethostbyname error for host:%s\n", hostName.toLocal8Bit().constData());
        std::fflush(stdout);
        return QString();
    }
    QString found;
    for (const QHostAddress &address : info.addresses()) {
        // Each IPv4 match overwrites the one before, so of two the second is returned; other
        // protocols are skipped.
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            found = address.toString();   // the resolver's list is walked to its end
    }
    return found;
}
