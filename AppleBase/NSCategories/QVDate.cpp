#include "QVDate.h"

#include <QDateTime>
#include <QTimeZone>
#include <atomic>
#include <cmath>

namespace {
std::atomic<bool> s_nowFixed{false};
std::atomic<double> s_fixedNow{0};
}

QVDate QVDate::now()
{
    if (s_nowFixed.load())
        return fromTimeIntervalSince1970(s_fixedNow.load());
    return fromTimeIntervalSince1970(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

void QVDate::setFixedNow(const QVDate &date)
{
    s_fixedNow.store(date.timeIntervalSince1970());
    s_nowFixed.store(date.isValid());
}

QVDate QVDate::fromTimeIntervalSince1970(double seconds)
{
    QVDate d;
    d.m_seconds = seconds;
    d.m_set = true;
    return d;
}

QVDate QVDate::fromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return fromTimeIntervalSince1970(dateTime.toMSecsSinceEpoch() / 1000.0);
}

QDateTime QVDate::toDateTime() const
{
    if (!m_set)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(m_seconds * 1000.0)), Qt::LocalTime);
}

QVDate QVDate::addingSeconds(double seconds) const
{
    if (!m_set)
        return {};
    return fromTimeIntervalSince1970(m_seconds + seconds);
}

qint64 QVDate::milliSecondsTimeIntervalSince1970() const
{
    return qint64(std::trunc(m_seconds * 1000.0));
}

QVDate QVDate::dateWithMilliSecondsTimeIntervalSince1970(qint64 milliseconds)
{
    return fromTimeIntervalSince1970(double(milliseconds) / 1000.0);
}

QString QVDate::description() const
{
    if (!m_set)
        return QStringLiteral("(null)");
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(m_seconds * 1000.0)), QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}
