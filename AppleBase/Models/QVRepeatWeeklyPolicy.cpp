/*
 * Keeps the weekday list together with a flag that tells no list from an empty one; setting and
 * clearing change both together.
 */
#include "QVRepeatWeeklyPolicy.h"

#include <QStringList>
#include <algorithm>

QVRepeatPolicyPtr QVRepeatWeeklyPolicy::copy() const
{
    // QList copies are independent values, so editing the copy's list never reaches this one.
    return std::make_shared<QVRepeatWeeklyPolicy>(*this);
}

void QVRepeatWeeklyPolicy::setWeekdays(const QList<qint64> &weekdays)
{
    m_weekdays = weekdays;
    // Sorts the member, not the caller's list: 5, 1, 3 is kept as 1, 3, 5. Duplicates stay.
    std::sort(m_weekdays.begin(), m_weekdays.end());
    m_hasWeekdays = true;
}

void QVRepeatWeeklyPolicy::clearWeekdays()
{
    m_weekdays.clear();
    m_hasWeekdays = false;
}

QString QVRepeatWeeklyPolicy::description() const
{
    // No list is logged as (null), an empty one as ().
    QString days = QStringLiteral("(null)");
    if (m_hasWeekdays) {
        QStringList parts;
        for (qint64 day : m_weekdays)
            parts << QString::number(day);
        days = QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("Every %1 week(s), days:%2").arg(QString::number(cycle()), days);
}
