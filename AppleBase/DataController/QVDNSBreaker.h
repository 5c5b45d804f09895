#pragma once

#include <QObject>
#include <QReadWriteLock>
#include <QStringList>
#include <QVariantMap>

// Remembers one IPv4 address per host name, so that requests can reach the service's API host
// by a remembered address instead of by name. The map persists in the user defaults under
// "ip_key" and outlives the process and the signed-in user. Any thread may read and write it;
// the user defaults are written on the main thread.
class QVDNSBreaker : public QObject
{
    Q_OBJECT
public:
    QVDNSBreaker();

    // A copy of the whole map.
    QVariantMap hostName2ip() const;
    // The cached address of the host; an invalid entry is dropped and gives a null text.
    QString IPForHostName(const QString &hostName);
    // Stores the address, or removes the entry when the address is null or not valid.
    void setIP(const QString &address, const QString &hostName);
    // At least four dot-separated parts, and no prefix of exceptions().
    bool isIPValid(const QString &address) const;
    // Looks the host up on a worker thread when no valid address is cached and stores what the
    // lookup gives; hostLookedUp is emitted (on this object's thread) when the lookup has ended.
    void checkAndUpdateIPWithHost(const QString &hostName);

    QStringList exceptions() const;
    void setExceptions(const QStringList &prefixes);

Q_SIGNALS:
    void hostLookedUp(const QString &hostName, const QString &address);

private:
    void persist(const QVariantMap &map);

    mutable QReadWriteLock m_lock;
    QVariantMap m_hostName2IP;
    QStringList m_exceptions;
};

// The dotted-decimal text of an IPv4 address of the host, or a null text when the lookup fails
// or gives no IPv4 address. Blocks while the resolver works.
QString IPAddressForHost(const QString &hostName);
