#pragma once

#include <QtGlobal>
#include <QString>

class QDateTime;

// A point in time as the whole system keeps it: seconds since 1970-01-01 00:00:00 UTC as a
// double, so sub-millisecond values and REAL database columns round-trip exactly. A
// default-constructed QVDate is "none" (no date). Calendar work happens in the process's local
// time zone at the moment of each call; conversion to QDateTime is only for the edges.
class QVDate
{
public:
    QVDate() = default;
    static QVDate fromTimeIntervalSince1970(double seconds);
    static QVDate fromDateTime(const QDateTime &dateTime);   // an invalid QDateTime gives none

    // The current time. Tests may fix it; a none date returns to the real clock.
    static QVDate now();
    static void setFixedNow(const QVDate &date);

    bool isNull() const { return !m_set; }
    bool isValid() const { return m_set; }
    double timeIntervalSince1970() const { return m_seconds; }   // 0 for none
    QDateTime toDateTime() const;                                // local time; invalid for none

    QVDate addingSeconds(double seconds) const;                  // none stays none

    // Wire milliseconds without any daylight-saving shift: seconds × 1000.0, truncated toward
    // zero, and back as value / 1000.0 seconds.
    qint64 milliSecondsTimeIntervalSince1970() const;
    static QVDate dateWithMilliSecondsTimeIntervalSince1970(qint64 milliseconds);

    // Two nones are equal; a none never equals a date.
    friend bool operator==(const QVDate &a, const QVDate &b)
    { return a.m_set == b.m_set && (!a.m_set || a.m_seconds == b.m_seconds); }
    friend bool operator!=(const QVDate &a, const QVDate &b) { return !(a == b); }

    // Text for logs: "yyyy-MM-dd HH:mm:ss +0000" in UTC, "(null)" for none.
    QString description() const;

private:
    double m_seconds = 0;
    bool m_set = false;
};
