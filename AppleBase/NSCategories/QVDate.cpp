#include "QVDate.h"

#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVStringFormat.h"

#include <QDate>
#include <QStringList>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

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
    d.m_seconds = std::bit_cast<quint64>(seconds) == kNoneBits ? std::numeric_limits<double>::quiet_NaN() : seconds;
    return d;
}

QVDate QVDate::fromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return fromTimeIntervalSince1970(dateTime.toMSecsSinceEpoch() / 1000.0);
}

namespace {
// Whether a count of milliseconds fits a 64-bit number (and so a QDateTime).
bool fitsMilliseconds(double milliseconds)
{
    return std::isfinite(milliseconds) && std::fabs(milliseconds) < 9.2e18;
}
} // namespace

QDateTime QVDate::toDateTime() const
{
    const double milliseconds = std::floor(m_seconds * 1000.0);
    if (!isSet() || !fitsMilliseconds(milliseconds))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::LocalTime);
}

QVDate QVDate::addingSeconds(double seconds) const
{
    if (!isSet())
        return {};
    return fromTimeIntervalSince1970(m_seconds + seconds);
}

qint64 QVDate::milliSecondsTimeIntervalSince1970() const
{
    const double milliseconds = std::trunc(m_seconds * 1000.0);
    if (fitsMilliseconds(milliseconds))
        return qint64(milliseconds);
    if (std::isnan(milliseconds))
        return 0;
    return milliseconds < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

QVDate QVDate::dateWithMilliSecondsTimeIntervalSince1970(qint64 milliseconds)
{
    return fromTimeIntervalSince1970(double(milliseconds) / 1000.0);
}

QString QVDate::description() const
{
    if (!isSet())
        return QStringLiteral("(null)");
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(m_seconds * 1000.0)), QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// ---------------------------------------------------------------------------------------------
// Calendar helpers
// ---------------------------------------------------------------------------------------------

namespace {

constexpr qint64 kSecondsPerDay = 86400;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The local wall-clock date and time of an instant.
QDateTime localDateTime(const QVDate &date)
{
    return date.toDateTime();
}

QDate localDate(const QVDate &date)
{
    return date.toDateTime().date();
}

// The instant of local wall-clock fields, normalising fields out of range the way calendar
// arithmetic does: months carry into years, days into months, seconds, minutes and hours into
// days.
QVDate fromLocalFields(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second)
{
    // Far beyond any calendar date we keep; also keeps the arithmetic below from overflowing.
    constexpr qint64 kFieldLimit = 100000000;
    for (const qint64 field : {year, month, day, hour, minute, second}) {
        if (field > kFieldLimit || field < -kFieldLimit) {
            QVLogAssert(QStringLiteral("calendar field out of range: %1").arg(field));
            return {};
        }
    }
    const qint64 months = year * 12 + (month - 1);
    const qint64 normalYear = floorDiv(months, 12);
    const qint64 normalMonth = months - normalYear * 12 + 1;
    const qint64 secondsOfDay = hour * 3600 + minute * 60 + second;
    const qint64 dayCarry = floorDiv(secondsOfDay, kSecondsPerDay);
    const QDate first(int(normalYear), int(normalMonth), 1);
    if (!first.isValid())
        return {};
    const QDate date = first.addDays(day - 1 + dayCarry);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int((secondsOfDay - dayCarry * kSecondsPerDay) * 1000));
    if (!date.isValid())
        return {};

    // The instant whose local wall-clock reading is date and time. Around a clock change the
    // offset before and the one after are both candidates: a time that occurs twice is taken at
    // its first occurrence, and a time that the change skips is read with the offset before the
    // change, so it moves forward by the skipped span (02:30 becomes 03:30).
    const qint64 wallMs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    constexpr qint64 kDayMs = kSecondsPerDay * 1000;
    const qint64 offsetBefore = qint64(QDateTime::fromMSecsSinceEpoch(wallMs - kDayMs, Qt::LocalTime).offsetFromUtc()) * 1000;
    const qint64 offsetAfter = qint64(QDateTime::fromMSecsSinceEpoch(wallMs + kDayMs, Qt::LocalTime).offsetFromUtc()) * 1000;
    qint64 chosen = wallMs - offsetBefore;
    bool found = false;
    for (const qint64 candidate : {wallMs - offsetBefore, wallMs - offsetAfter}) {
        const QDateTime reading = QDateTime::fromMSecsSinceEpoch(candidate, Qt::LocalTime);
        if (reading.date() == date && reading.time() == time && (!found || candidate < chosen)) {
            chosen = candidate;
            found = true;
        }
    }
    return QVDate::fromTimeIntervalSince1970(double(chosen) / 1000.0);
}

QVDate midnightOf(const QDate &date)
{
    return fromLocalFields(date.year(), date.month(), date.day(), 0, 0, 0);
}

// Gregorian year of the era: QDate numbers 1 BC as -1.
qint64 yearOfEra(const QDate &date)
{
    return date.year() > 0 ? date.year() : -qint64(date.year());
}

icu::UnicodeString toUnicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The process's local zone as it is now (TZ or the system setting), for ICU.
icu::TimeZone *createLocalIcuZone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (!id.isEmpty()) {
        icu::TimeZone *zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData()));
        if (zone && *zone != icu::TimeZone::getUnknown())
            return zone;
        delete zone;
    }
    return icu::TimeZone::detectHostTimeZone();
}

// A Gregorian date formatter for a Unicode pattern in the default locale and the local zone.
std::unique_ptr<icu::SimpleDateFormat> createFormatter(const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale &locale = icu::Locale::getDefault();
    auto formatter = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), locale, status);
    if (U_FAILURE(status)) {
        QVLogError(QStringLiteral("date pattern \"%1\" rejected: %2").arg(pattern, QString::fromUtf8(u_errorName(status))));
        return nullptr;
    }
    icu::TimeZone *zone = createLocalIcuZone();
    auto *calendar = new icu::GregorianCalendar(zone, locale, status);   // adopts the zone
    if (U_FAILURE(status)) {
        delete calendar;
        QVLogError(QStringLiteral("no Gregorian calendar: %1").arg(QString::fromUtf8(u_errorName(status))));
        return nullptr;
    }
    formatter->adoptCalendar(calendar);
    return formatter;
}

} // namespace

qint64 QVDate::year() const { return isSet() ? yearOfEra(localDate(*this)) : 0; }
qint64 QVDate::month() const { return isSet() ? localDate(*this).month() : 0; }
qint64 QVDate::monthZeroBased() const { return isSet() ? localDate(*this).month() - 1 : 0; }
qint64 QVDate::day() const { return isSet() ? localDate(*this).day() : 0; }
qint64 QVDate::dayOfMonth() const { return day(); }
qint64 QVDate::hour() const { return isSet() ? localDateTime(*this).time().hour() : 0; }
qint64 QVDate::minute() const { return isSet() ? localDateTime(*this).time().minute() : 0; }

qint64 QVDate::dayOfWeek() const
{
    return isSet() ? localDate(*this).dayOfWeek() % 7 : 0;   // Qt: 1 Monday … 7 Sunday
}

qint64 QVDate::getWeekdayZeroBased() const
{
    return dayOfWeek();
}

qint64 QVDate::getWeekdayOrdinalOfMonth() const
{
    return isSet() ? (day() - 1) / 7 + 1 : 0;
}

QVDateComponents QVDate::components() const
{
    QVDateComponents c;
    if (!isSet())
        return c;
    const QDateTime local = localDateTime(*this);
    const QDate date = local.date();
    c.era = date.year() > 0 ? 1 : 0;
    c.year = yearOfEra(date);
    c.month = date.month();
    c.day = date.day();
    c.hour = local.time().hour();
    c.minute = local.time().minute();
    c.second = local.time().second();
    return c;
}

qint64 QVDate::getMaxDayOf1BasedMonth(const QVDate &date)
{
    return date.isValid() ? localDate(date).daysInMonth() : 0;
}

QVDate QVDate::today()
{
    return midnightOf(localDate(now()));
}

QVDate QVDate::daySinceToday(qint64 days)
{
    const QDate date = localDate(now());
    return fromLocalFields(date.year(), date.month(), date.day() + days, 0, 0, 0);
}

QVDate QVDate::tomorrow() { return daySinceToday(1); }
QVDate QVDate::afterTomorrow() { return daySinceToday(2); }

QVDate QVDate::tomorrowDate()
{
    const QDateTime local = localDateTime(now());
    const QDate date = local.date();
    const QTime time = local.time();
    return fromLocalFields(date.year(), date.month(), date.day() + 1, time.hour(), time.minute(), time.second());
}

QVDate QVDate::nextMonday()
{
    const qint64 isoDay = localDate(now()).dayOfWeek();   // 1 Monday … 7 Sunday
    return daySinceToday(8 - isoDay);
}

QVDate QVDate::todayWithHour(qint64 hour, qint64 minute)
{
    return today().dateAtHour(hour, minute, 0);
}

QVDate QVDate::tomorrowWithHour(qint64 hour, qint64 minute)
{
    return tomorrow().dateAtHour(hour, minute, 0);
}

QVDate QVDate::dateInitWithYear(qint64 year, qint64 month, qint64 day)
{
    return fromLocalFields(year, month, day, 0, 0, 0);
}

QVDate QVDate::dateInitWithYear(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute)
{
    return fromLocalFields(year, month, day, hour, minute, 0);
}

QVDate QVDate::dateInitWithDate(const QVDate &date, qint64 hour, qint64 minute)
{
    return date.dateAtHour(hour, minute, 0);
}

QVDate QVDate::ymd() const
{
    return isSet() ? midnightOf(localDate(*this)) : QVDate();
}

namespace {

// The start of the local hour (unitMs 3,600,000) or minute (60,000) that `date` lies in, counted
// back in elapsed time so that a moment in the second pass of a repeated hour stays in that pass.
// Where the zone's offset changed within that span, the wall-clock reading of the cut is taken.
QVDate cutToLocalUnit(const QVDate &date, qint64 unitMs)
{
    const QDateTime local = localDateTime(date);
    if (!local.isValid())
        return {};
    const qint64 intoUnit = qint64(local.time().msecsSinceStartOfDay()) % unitMs;
    const qint64 cutMs = local.toMSecsSinceEpoch() - intoUnit;
    const QTime reading = QDateTime::fromMSecsSinceEpoch(cutMs, Qt::LocalTime).time();
    if (reading.msecsSinceStartOfDay() % unitMs == 0 && reading.hour() == local.time().hour())
        return QVDate::fromTimeIntervalSince1970(double(cutMs) / 1000.0);
    const QTime time = local.time();
    return date.dateAtHour(time.hour(), unitMs == 3600000 ? 0 : time.minute(), 0);
}

} // namespace

QVDate QVDate::ymdh() const
{
    return isSet() ? cutToLocalUnit(*this, 3600000) : QVDate();
}

QVDate QVDate::ymdhm() const
{
    return isSet() ? cutToLocalUnit(*this, 60000) : QVDate();
}

QVDate QVDate::dateAtHour(qint64 hour, qint64 minute, qint64 second) const
{
    if (!isSet())
        return {};
    const QDate date = localDate(*this);
    return fromLocalFields(date.year(), date.month(), date.day(), hour, minute, second);
}

QVDate QVDate::addIntervalHour(qint64 hours) const
{
    return addingSeconds(double(hours) * 3600.0);
}

QVDate QVDate::addSomeMinites(qint64 minutes) const
{
    // Minutes are a fixed span on every calendar: adding them is adding elapsed time.
    return addingSeconds(double(minutes) * 60.0);
}

QVDate QVDate::nextIntegralHour() const
{
    if (!isSet())
        return {};
    const QVDate next = dateAtHour(hour() + 1, 0, 0);
    const QTime time = localDateTime(next).time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return next.addingSeconds(-60.0);   // stay on the date's own day: 23:59:00
    return next;
}

QVDate QVDate::nextIntegralDayAndHour() const
{
    if (!isSet())
        return {};
    const QDate date = localDate(*this);
    return fromLocalFields(date.year(), date.month(), date.day() + 1, hour() + 1, 0, 0);
}

qint64 QVDate::compareYMD(const QVDate &other) const
{
    if (!isSet() || !other.isSet())
        return 0;
    const QDate mine = localDate(*this);
    const QDate theirs = localDate(other);
    return mine < theirs ? -1 : (mine == theirs ? 0 : 1);
}

bool QVDate::isBefore(const QVDate &a, const QVDate &other)
{
    return a.isValid() && other.isValid() && a.m_seconds < other.m_seconds;
}

bool QVDate::isAfter(const QVDate &a, const QVDate &other)
{
    return a.isValid() && other.isValid() && a.m_seconds > other.m_seconds;
}

bool QVDate::isEqualEvenNil(const QVDate &a, const QVDate &other)
{
    return a == other;
}

bool QVDate::equalEvenNil(const QVDate &a, const QVDate &toAnother)
{
    return isEqualEvenNil(a, toAnother);
}

qint64 QVDate::differenceInDaysTo(const QVDate &other) const
{
    if (!isSet() || !other.isSet())
        return 0;
    return localDate(*this).daysTo(localDate(other));
}

qint64 QVDate::differenceInMniutesTo(const QVDate &other) const
{
    if (!isSet() || !other.isSet())
        return 0;
    return qint64(std::trunc((other.m_seconds - m_seconds) / 60.0));
}

bool QVDate::isSameDay(const QVDate &other) const
{
    return isSet() && other.isSet() && compareYMD(other) == 0;
}

bool QVDate::isToday() const { return isSameDay(now()); }
bool QVDate::isTomorrow() const { return isSet() && compareYMD(tomorrow()) == 0; }
bool QVDate::isBeforeToday() const { return isBefore(*this, today()); }
bool QVDate::isTodayOrBefore() const { return isBefore(*this, tomorrow()); }
bool QVDate::isAfterToday() const { return isSet() && !isTodayOrBefore(); }
bool QVDate::isInOneWeek() const { return isBefore(*this, daySinceToday(7)); }
bool QVDate::isThisYear() const { return isSet() && year() == now().year(); }

bool QVDate::isThisMonth() const
{
    const QVDate current = now();
    return isSet() && year() == current.year() && month() == current.month();
}

bool QVDate::isAfterThisMonth() const
{
    const QVDate current = now();
    return isSet() && (year() > current.year() || (year() == current.year() && month() > current.month()));
}

namespace {

// Whether the date lies in the week that starts `weeksAhead` weeks after the current one. The week
// runs from midnight of its first day to midnight seven calendar days later, so a week with a
// daylight-saving change still holds exactly seven days.
bool isInWeek(const QVDate &date, qint64 weekStart, qint64 weeksAhead)
{
    if (date.isNull())
        return false;
    qint64 isoToday = QVDate::today().dayOfWeek();
    if (isoToday == 0)
        isoToday = 7;
    qint64 back = isoToday >= weekStart ? weekStart - isoToday : weekStart - isoToday - 7;
    back += 7 * weeksAhead;
    const QVDate start = QVDate::daySinceToday(back);
    const QVDate end = QVDate::daySinceToday(back + 7);
    return date.compareYMD(start) >= 0 && date.compareYMD(end) < 0;
}

} // namespace

bool QVDate::isThisWeek(qint64 weekStart) const { return isInWeek(*this, weekStart, 0); }
bool QVDate::isNextWeek(qint64 weekStart) const { return isInWeek(*this, weekStart, 1); }

bool QVDate::isWeekends() const
{
    return isSet() && localDate(*this).dayOfWeek() >= 6;
}

bool QVDate::isMorning() const
{
    return isSet() && hour() < 12;
}

bool QVDate::isAfternoon() const
{
    if (!isSet())
        return false;
    const qint64 h = hour();
    return (h >= 12 && h < 18) || (h == 18 && minute() == 0);
}

bool QVDate::isNight() const
{
    if (!isSet())
        return false;
    const qint64 h = hour();
    return h > 18 || (h == 18 && minute() >= 1);
}

bool QVDate::isBeforeHour14() const
{
    if (!isSet())
        return false;
    const qint64 h = hour();
    return h < 14 || (h == 14 && minute() == 0);
}

QString QVDate::stringWithFormat(const QString &pattern) const
{
    if (!isSet())
        return {};
    const std::unique_ptr<icu::SimpleDateFormat> formatter = createFormatter(pattern);
    if (!formatter)
        return QString();
    icu::UnicodeString text;
    formatter->format(UDate(m_seconds * 1000.0), text);
    return fromUnicode(text);
}

QVDate QVDate::dateFromString(const QString &text, const QString &format)
{
    if (text.isEmpty())
        return {};
    const std::unique_ptr<icu::SimpleDateFormat> formatter = createFormatter(format);
    if (!formatter)
        return {};
    formatter->setLenient(false);
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    const UDate parsed = formatter->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return {};
    return fromTimeIntervalSince1970(parsed / 1000.0);
}

namespace {

QString intervalPart(qint64 count, const char *singularKey, const char *pluralKey)
{
    const QString key = QString::fromLatin1(count == 1 ? singularKey : pluralKey);
    return QVStringWithFormat(QVLocalizedString(key), {QVariant(count)});
}

} // namespace

QString QVDate::timeIntervalToFmtString(double seconds)
{
    if (seconds == 0)
        return QVLocalizedString(QStringLiteral("at_start_time"));

    // Whole days first, each a calendar day as the stored offsets read them, then hours and
    // minutes; the part of a minute is dropped.
    qint64 days = 0;
    qint64 hours = 0;
    qint64 minutes = 0;
    constexpr double kLongest = 1.0e13;   // about 300,000 years; beyond that no calendar applies
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLongest) {
        QVLogAssert(QStringLiteral("interval out of range: %1").arg(seconds));
    } else if (seconds >= 60) {
        const qint64 whole = qint64(seconds);
        days = whole / kSecondsPerDay;
        hours = (whole % kSecondsPerDay) / 3600;
        minutes = (whole % 3600) / 60;
    }

    QStringList parts;
    if (days >= 1)
        parts.append(intervalPart(days, "n_day_formatter", "n_days_formatter"));
    if (hours >= 1)
        parts.append(intervalPart(hours, "n_hour_formatter", "n_hours_formatter"));
    if (minutes >= 1)
        parts.append(intervalPart(minutes, "n_minute_formatter", "n_minutes_formatter"));
    const QString joined = parts.join(QLatin1Char(' '));   // empty when no part is present
    return QVStringWithFormat(QVLocalizedString(QStringLiteral("obj_ahead_formatter")), {QVariant(joined)});
}

QTimeZone QVDate::localZone()
{
    struct Cached
    {
        bool known = false;
        QByteArray tz;   // TZ when last looked up
        QByteArray id;   // the system's zone id then
        QTimeZone zone;
        std::chrono::steady_clock::time_point checkedAt;
    };
    thread_local Cached cached;
    const QByteArray tz = qgetenv("TZ");
    // Without TZ, or with TZ naming /etc/localtime, the zone is the system setting, which only a
    // look at its files shows: taken at most once a second.
    const bool systemSetting = tz.isEmpty() || tz == ":/etc/localtime";
    const auto now = std::chrono::steady_clock::now();
    if (cached.known && tz == cached.tz && (!systemSetting || now - cached.checkedAt < std::chrono::seconds(1)))
        return cached.zone;
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (!cached.known || id != cached.id) {
        cached.zone = QTimeZone::systemTimeZone();
        cached.id = id;
    }
    cached.tz = tz;
    cached.checkedAt = now;
    cached.known = true;
    return cached.zone;
}

float QVDate::localTimeZoneOffset()
{
    const QDateTime at = localDateTime(now());
    const QTimeZone zone = localZone();
    if (zone.isValid())
        return float(zone.standardTimeOffset(at)) / 3600.0f;
    // Without zone data only the current offset is known; a daylight-saving hour is taken as one.
    const int offset = at.offsetFromUtc() - (at.isDaylightTime() ? 3600 : 0);
    return float(offset) / 3600.0f;
}
