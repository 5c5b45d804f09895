/*
 * Recognises one English date or time phrase at the start of a text and turns it into a date. The
 * constructor builds the anchored patterns out of shared fragments; the shared instance does this
 * once. A parse tries them in a fixed order: a match yields the phrase, and the converter for its
 * form searches that phrase again for numbers and words. A converter may return nothing, and the
 * next pattern is tried, or refuse, which ends the parse. Relative phrases are counted from now,
 * and the date format and the week's first day come from the settings.
 */
#include "QVSmartDateParser.h"

#include "QVDateCalendar.h"
#include "QVSettings.h"
#include "QVStringHelpers.h"

#include <cmath>

namespace {

// A count of minutes typed as a number; none when it is not finite or no 64-bit count holds it
// (a run of digits long enough to overflow is no date).
std::optional<qint64> wholeMinutes(double minutes)
{
    // 9.0e18 lies below 2^63, about 9.22e18, so what passes can be cast without overflow.
    if (!std::isfinite(minutes) || std::fabs(minutes) >= 9.0e18)
        return std::nullopt;
    return static_cast<qint64>(minutes);
}

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, kCaseless);
}

// The pattern with every run of spaces taken whole (possessive): "( *[. ] *)" as one or more
// spaces or a full stop between any, "( ?| +)" as any spaces, " *" and " +" as themselves. What
// follows a run in these patterns never starts with a space, so no match changes; a failed match
// just never tries the shorter splits of a run, each of which failed too (a long run of spaces
// once cost time in the square of its length).
QString withWholeSpaceRuns(QString pattern)
{
    // The two fixed groups are replaced first: the general rule below would rewrite the runs
    // inside them, and they would no longer be found as written. Capturing groups disappear here,
    // which shifts the numbering of the others; the code reads capture 0 only.
    pattern.replace(QStringLiteral("( *[. ] *)"), QStringLiteral("(?: *+\\. *+| ++)"));
    pattern.replace(QStringLiteral("( ?| +)"), QStringLiteral(" *+"));
    static const QRegularExpression run(QStringLiteral(" ([*+])(?![+])"));
    pattern.replace(run, QStringLiteral(" \\1+"));
    return pattern;
}

// Matches only at the start of the text (every alternative of the pattern). The matcher's
// search for a character the match must hold somewhere is left out: it would read the whole
// text at every try, however short the phrase at its start.
QRegularExpression anchored(const QString &pattern)
{
    // The option has to open the pattern. The group around %1 makes \A hold for all alternatives
    // and not just the first.
    return caseless(QStringLiteral("(*NO_START_OPT)\\A(?:%1)").arg(withWholeSpaceRuns(pattern)));
}

const QString kMinutes = QStringLiteral("([1-9][0-9]*|[1-9])( ?| +)(minutes?|min)");
const QString kHours = QStringLiteral("([1-9][0-9]*|[0-9])([.][0-9])?( ?| +)(hrs?|hours?)");
const QString kDays = QStringLiteral("[1-9][0-9]*( ?| +)(days?)");
const QString kWeeks = QStringLiteral("[1-9][0-9]*( ?| +)(weeks?)");
const QString kHourMinute = kHours + QLatin1Char(' ') + kMinutes;
// A bare "a" or "p" counts as a designator only when no letter follows it ("3 apples" is no time).
const QString k12Hours = QStringLiteral(
    "(1[012]|0?[0-9])(([.:][0-5]?[0-9])?(:[0-5][0-9])?|(:00)? *o'clock) *((in the )?(afternoon|morning)|am|pm|a(?!\\p{L})|p(?!\\p{L}))");
// Hours with minutes and seconds stand before hours with minutes, or "10:20:30" would match only
// as far as "10:20".
const QString k24Hours = QStringLiteral(
    "((2[0-3]|1[0-9]|0?[0-9]) *o'clock)|((2[0-3]|1[0-9]|0?[0-9]):([0-5][0-9]):([0-5][0-9]))|((2[0-3]|1[0-9]|0?[0-9]):([0-5][0-9]))");
// Entry d - 1 holds the ordinal for day d. The constructor pairs it with the same entry of
// kDayDigitWords, so both lists need 31 entries in the same order.
const QStringList kDayWords = {
    QStringLiteral("first|fst"), QStringLiteral("second|sec"), QStringLiteral("third|thrd"), QStringLiteral("fourth|frth"),
    QStringLiteral("fifth"), QStringLiteral("sixth"), QStringLiteral("seventh"), QStringLiteral("eighth"),
    QStringLiteral("ninth"), QStringLiteral("tenth"), QStringLiteral("eleventh"), QStringLiteral("twelfth"),
    QStringLiteral("thirteenth"), QStringLiteral("fourteenth"), QStringLiteral("fifteenth"), QStringLiteral("sixteenth"),
    QStringLiteral("seventeenth"), QStringLiteral("eighteenth"), QStringLiteral("nineteenth"), QStringLiteral("twentieth"),
    QStringLiteral("twenty[- ]first"), QStringLiteral("twenty[- ]second"), QStringLiteral("twenty[- ]third"),
    QStringLiteral("twenty[- ]fourth"), QStringLiteral("twenty[- ]fifth"), QStringLiteral("twenty[- ]sixth"),
    QStringLiteral("twenty[- ]seventh"), QStringLiteral("twenty[- ]eighth"), QStringLiteral("twenty[- ]ninth"),
    QStringLiteral("thirtieth"), QStringLiteral("thirty[- ]first"),
};
const QStringList kDayDigitWords = {
    QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
    QStringLiteral("five"), QStringLiteral("six"), QStringLiteral("seven"), QStringLiteral("eight"),
    QStringLiteral("nine"), QStringLiteral("ten"), QStringLiteral("eleven"), QStringLiteral("twelve"),
    QStringLiteral("thirteen"), QStringLiteral("fourteen"), QStringLiteral("fifteen"), QStringLiteral("sixteen"),
    QStringLiteral("seventeen"), QStringLiteral("eighteen"), QStringLiteral("nineteen"), QStringLiteral("twenty"),
    QStringLiteral("twenty-one"), QStringLiteral("twenty-two"), QStringLiteral("twenty-three"),
    QStringLiteral("twenty-four"), QStringLiteral("twenty-five"), QStringLiteral("twenty-six"),
    QStringLiteral("twenty-seven"), QStringLiteral("twenty-eight"), QStringLiteral("twenty-nine"),
    QStringLiteral("thirty"), QStringLiteral("thirty-one"),
};
const QString kDayWordsPattern = QStringLiteral(
    "((first|fst)|(second|sec)|(third|thrd)|(fourth|frth)|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|"
    "thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|eighteenth|nineteenth|twentieth|twenty[- ]first|"
    "twenty[- ]second|twenty[- ]third|twenty[- ]fourth|twenty[- ]fifth|twenty[- ]sixth|twenty[- ]seventh|"
    "twenty[- ]eighth|twenty[- ]ninth|thirtieth|thirty[- ]first)");
const QString kDayDigit = QStringLiteral("(3[01]|[12][0-9]|0?[1-9])");
// In parentheses, so that inside a larger pattern the alternation stays within its own group.
const QString kDayDigitWordsPattern = QStringLiteral("(") + kDayDigitWords.join(QLatin1Char('|')) + QStringLiteral(")");
const QString kSuffixedDay = QStringLiteral("([23]?1st|2?2nd|2?3rd|[4-9]th|1[0-9]th|2[4-9]th|30th)");
// The position gives the month, January at 0, so the order must not change.
const QStringList kMonthWords = {
    QStringLiteral("jan(uary)?"), QStringLiteral("feb(r?uary)?"), QStringLiteral("mar(ch)?"), QStringLiteral("apr(il)?"),
    QStringLiteral("may?"), QStringLiteral("jun(e)?"), QStringLiteral("jul(y)?"), QStringLiteral("aug(ust)?"),
    QStringLiteral("sept(ember)?"), QStringLiteral("oct(ober)?"), QStringLiteral("nov(ember)?"), QStringLiteral("dec(ember)?"),
};
const QString kMonths = QStringLiteral("(") + kMonthWords.join(QLatin1Char('|')) + QStringLiteral(")");
const QString kYear = QStringLiteral("([1-9][0-9]{3})");
// The alternatives have no parentheses of their own; the pattern that takes them in has to add
// some, or an optional "next" would apply to Sunday alone.
const QString kWeekday = QStringLiteral("sun(day)?|mon(day)?|tue(sday)?|wed(nesday)?|thur(sday)?|fri(day)?|sat(urday)?");
const QString kYmdDigit = QStringLiteral(
    "(([1-9][0-9]{3}[.\\-/])(0?[1-9]|[1][012])[.\\-/](3[01]|[12][0-9]|0?[1-9]))"
    "|((0?[1-9]|[1][012])[.\\-/](3[01]|[12][0-9]|0?[1-9])([.\\-/][1-9][0-9]{3}))"
    "|((3[01]|[12][0-9]|0?[1-9])[/](0?[1-9]|[1][012])([/][1-9][0-9]{3}))");

// Puts the parts into the "%@" marks from left to right. Each search starts at the beginning
// again, so a part must hold no "%@" itself, and there must be a mark for each part.
QString fill(QString format, const QStringList &parts)
{
    for (const QString &part : parts)
        format.replace(format.indexOf(QStringLiteral("%@")), 2, part);
    return format;
}

QVParserResult makeResult(qint32 dateType, const QVDate &date, const QString &phrase)
{
    QVParserResult result;
    result.dateType = dateType;
    result.date = date;
    result.dateString = phrase;
    return result;
}

// The result of a "… from now" phrase; none when the date lies too far off for any calendar.
std::optional<QVParserResult> fromNowResult(const QVDate &date, const QString &phrase)
{
    if (!date.toDateTime().isValid())
        return std::nullopt;
    // 15 is 1 + 2 + 4 + 8: the phrase fixes time, day, month and year.
    return makeResult(15, date, phrase);
}

} // namespace

const QVSmartDateParser &QVSmartDateParser::sharedInstance()
{
    static const QVSmartDateParser parser;
    return parser;
}

QVSmartDateParser::QVSmartDateParser()
{
    // The closing class asks for a separator, so "2 days from now" at the very end of a text, with
    // nothing after it, does not match.
    const QString fromNow = fill(QStringLiteral(" *((%@)|(%@)|(%@)|(%@)|(%@)) +from +now[ ,.;:]"),
                                 {kHourMinute, kMinutes, kHours, kDays, kWeeks});
    const QString yearMonthDay = fill(QStringLiteral(" *(%@)[ ,.;:]"), {kYmdDigit});
    const QString monthDayDigit = fill(QStringLiteral(" *((%@)|(%@))[ ,.;:]"),
                                       {QStringLiteral("(0?[1-9]|[1][012])[.\\-/](3[01]|[12][0-9]|0?[1-9])"),
                                        QStringLiteral("(3[01]|[12][0-9]|0?[1-9])[/](0?[1-9]|[1][012])")});
    const QString numberGroup = QStringLiteral("(%@( *[. ] *)?%@)|(%@ +%@)");
    const QString monthDayString =
        fill(QStringLiteral(" *(%@|%@)[ ,.;:]"), {fill(numberGroup, {kDayDigit, kMonths, kSuffixedDay, kMonths}),
                                                  fill(numberGroup, {kMonths, kDayDigit, kMonths, kSuffixedDay})});
    const QString dayFirst = fill(QStringLiteral("(%@ +of +%@)|(%@ +of +%@)|(%@ +of +%@)|(%@( *[. ] *)?%@)|(%@( *[. ] *)?%@)"),
                                  {kDayDigit, kMonths, kSuffixedDay, kMonths, kDayWordsPattern, kMonths, kDayWordsPattern,
                                   kMonths, kDayDigitWordsPattern, kMonths});
    const QString monthFirst = fill(QStringLiteral("(%@ +%@)|(%@ +%@)|(%@ +%@)|(%@( *[. ] *)?%@)|(%@( *[. ] *)?%@)"),
                                    {kMonths, kDayDigit, kMonths, kSuffixedDay, kMonths, kDayWordsPattern, kMonths,
                                     kDayWordsPattern, kMonths, kDayDigitWordsPattern});
    const QString monthDayPhrase = fill(QStringLiteral(" *(%@|%@)[ ,.;:]"), {dayFirst, monthFirst});
    const QString weekday = fill(QStringLiteral(" *(%@|(today|tdy|tod|tomorrow|tmw|tom))[ ,.;:]"),
                                 {fill(QStringLiteral("(((next|nxt) +)?(%@))"), {kWeekday})});
    const QString year = fill(QStringLiteral(" *(in +)?(%@)[ ,.;:]"), {kYear});
    const QString month = fill(QStringLiteral(" *(in +)?(%@)[ ,.;:]"), {kMonths});
    const QString time = fill(QStringLiteral(" *((at +)?((%@)|(%@)))|(at ([1-9]|[1-2][0-9]|3[0-1]))[ ,.;:]"),
                              {k12Hours, k24Hours});

    // The order decides between readings. "5.6.2024 " has to meet YearMonthDay before
    // MonthDayDigit, which would take "5.6." and leave the year behind; likewise "may 5 " has to
    // meet the month-and-day forms before Month, which would take "may " alone.
    m_matchers = {
        {Form::FromNow, anchored(fromNow)},          {Form::YearMonthDay, anchored(yearMonthDay)},
        {Form::MonthDayDigit, anchored(monthDayDigit)}, {Form::MonthDayString, anchored(monthDayString)},
        {Form::MonthDayPhrase, anchored(monthDayPhrase)}, {Form::Weekday, anchored(weekday)},
        {Form::Year, anchored(year)},                {Form::Month, anchored(month)},
        {Form::Time, anchored(time)},
    };
    for (const QString &monthWord : kMonthWords)
        m_monthWords << caseless(monthWord);
    // Positions 0 to 6 are Sunday to Saturday, 7 is today and 8 tomorrow; resultFromWeekday relies
    // on these numbers.
    for (const QString &day : {QStringLiteral("sun(day)?"), QStringLiteral("mon(day)?"), QStringLiteral("tue(sday)?"),
                               QStringLiteral("wed(nesday)?"), QStringLiteral("thur(sday)?"), QStringLiteral("fri(day)?"),
                               QStringLiteral("sat(urday)?"), QStringLiteral("today|tdy|tod"),
                               QStringLiteral("tomorrow|tmw|tom")})
        m_weekdayWords << caseless(day);
    // For day 21 this gives "twenty-one|twenty[- ]first|21". The patterns are not anchored, so the
    // one for day 1 matches such a phrase too; resultFromMonthDayPhrase allows for it.
    for (int d = 1; d <= 31; ++d)
        m_dayPhrases << caseless(QStringLiteral("%1|%2|%3").arg(kDayDigitWords.at(d - 1), kDayWords.at(d - 1)).arg(d));
    m_hourMinute = QRegularExpression(kHourMinute);
    m_number = QRegularExpression(QStringLiteral("([1-9][0-9]*|[0-9])([.][0-9])?"));
    m_digits = QRegularExpression(QStringLiteral("[0-9]+"));
    m_year = QRegularExpression(kYear);
    m_next = anchored(QStringLiteral(" *(next|nxt)"));
    m_monthFirstA = anchored(QStringLiteral(
        " *(([1-9][0-9]{3}[.\\-/])?(0?[1-9]|[1][012])[.\\-/](3[01]|[12][0-9]|0?[1-9]))[ ,.;:]"));
    m_monthFirstB = anchored(QStringLiteral(
        " *((0?[1-9]|[1][012])[.\\-/](3[01]|[12][0-9]|0?[1-9])([.\\-/][1-9][0-9]{3})?)[ ,.;:]"));
    m_dayFirst = anchored(QStringLiteral(" *((3[01]|[12][0-9]|0?[1-9])[/](0?[1-9]|[1][012])([/][1-9][0-9]{3})?)[ ,.;:]"));
    m_units = {{caseless(QStringLiteral("minutes?|min")), 1},
               {caseless(QStringLiteral("hours?|hrs?")), 60},
               {caseless(QStringLiteral("days?")), 1440},
               {caseless(QStringLiteral("weeks?")), 10080}};
    m_designator = caseless(QStringLiteral("pm|am|a(?!\\p{L})|p(?!\\p{L})|(in the )?afternoon"));
    // A subset of the designators: a text that matches m_designator but not this one means before
    // noon.
    m_afternoon = caseless(QStringLiteral("pm|p(?!\\p{L})|(in the )?afternoon"));
}

// Finds the last surrogate without a partner, or -1 when the text is well-formed. A high one
// followed by a low one is skipped as a pair, so a low one reached by the loop stands alone.
qsizetype QVSmartDateParser::lastUnpairedSurrogate(QStringView text)
{
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;   // a pair
        else if (c.isSurrogate())
            last = i;
    }
    return last;
}

QString QVSmartDateParser::firstMatchInString(QStringView text, const QRegularExpression &pattern)
{
    if (!pattern.isValid())
        return {};
    // Checking the subject would read all of it, however short the phrase at its start: the
    // callers make sure it is well-formed.
    const QRegularExpressionMatch match =
        pattern.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
    return match.hasMatch() ? match.captured(0) : QString();
}

std::optional<QVParserResult> QVSmartDateParser::parse(QStringView text) const
{
    // firstMatchInString switches off the engine's own check of the text, and matching malformed
    // UTF-16 that way is undefined. parseWellFormed does not repeat this scan, so whoever calls it
    // directly has to have made it.
    if (lastUnpairedSurrogate(text) >= 0)
        return std::nullopt;
    return parseWellFormed(text);
}

std::optional<QVParserResult> QVSmartDateParser::parseWellFormed(QStringView text) const
{
    for (const Matcher &matcher : m_matchers) {
        const QString phrase = firstMatchInString(text, matcher.pattern);
        if (phrase.isEmpty())
            continue;
        // Without the refusal "feb 30 " would fall through to the Month form, match "feb " and
        // come out as 1 February.
        bool refused = false;
        std::optional<QVParserResult> result = convert(matcher.form, phrase, refused);
        if (refused)
            return std::nullopt;   // a day the month does not have: no shorter reading either
        if (result && result->date.isValid()) {
            result->range = {0, phrase.size()};
            return result;
        }
    }
    return std::nullopt;
}

std::optional<QVParserResult> QVSmartDateParser::convert(Form form, const QString &phrase, bool &refused) const
{
    switch (form) {
    case Form::FromNow: return resultFromFromNow(phrase);
    case Form::YearMonthDay:
    case Form::MonthDayDigit: return resultFromYearMonthDay(phrase, refused);
    case Form::MonthDayString: return resultFromMonthDayString(phrase, refused);
    case Form::MonthDayPhrase: return resultFromMonthDayPhrase(phrase, refused);
    case Form::Weekday: return resultFromWeekday(phrase);
    case Form::Year: return resultFromYear(phrase);
    case Form::Month: return resultFromMonth(phrase);
    case Form::Time: return resultFromTime(phrase);
    }
    return std::nullopt;
}

std::optional<QVParserResult> QVSmartDateParser::resultFromFromNow(const QString &phrase) const
{
    // Has to come first: the path below reads one number and one unit, and minutes head the unit
    // list, so "1 hour 30 min" would come out as 1 minute.
    if (m_hourMinute.match(phrase).hasMatch())
        return resultFromHourMinuteFromNow(phrase);
    const QRegularExpressionMatch number = m_number.match(phrase);
    if (!number.hasMatch())
        return std::nullopt;
    const float x = number.captured(0).toFloat();
    std::optional<qint64> offset = 0;
    qint64 perUnit = 0;
    for (const auto &[unit, minutes] : m_units) {
        if (unit.match(phrase).hasMatch()) {
            perUnit = minutes;
            offset = wholeMinutes(double(x * static_cast<float>(minutes)));
            break;
        }
    }
    // An offset of 0 is read again without the unit: above 5 as minutes, otherwise as hours. "0
    // hours" stays 0. A count that wholeMinutes refused holds no value, does not equal 0 and leads
    // to the return below.
    if (offset == 0)
        offset = wholeMinutes(x > 5 ? double(x) : double(60 * x));
    if (!offset)
        return std::nullopt;
    // Whole days go by the calendar, so a clock change keeps the wall-clock time.
    const QVDate now = QVDate::now();
    // The offset is in minutes. "2 weeks" is 2 * 10080 = 20160, which makes 14 calendar days and
    // no remainder, while "48 hours" has 60 minutes per unit and is added as elapsed time.
    const QVDate date = perUnit >= 1440 ? QVDateAddingCalendarDays(now, *offset / 1440).addingSeconds((*offset % 1440) * 60.0)
                                        : now.addingSeconds(double(*offset) * 60.0);
    return fromNowResult(date, phrase);
}

std::optional<QVParserResult> QVSmartDateParser::resultFromHourMinuteFromNow(const QString &phrase) const
{
    // -1 marks a number not read yet. "2 hours 15 min" gives 2 * 60 + 15 = 135 minutes.
    float hours = -1;
    float minutes = -1;
    QRegularExpressionMatchIterator numbers = m_number.globalMatch(phrase);
    while (numbers.hasNext()) {
        const float value = numbers.next().captured(0).toFloat();
        if (hours == -1)
            hours = value;
        else
            minutes = value;
    }
    if (hours < 0 || minutes < 0)
        return std::nullopt;
    const std::optional<qint64> offset = wholeMinutes(double(hours * 60 + minutes));
    if (!offset)
        return std::nullopt;
    return fromNowResult(QVDate::now().addingSeconds(double(*offset) * 60.0), phrase);
}

std::optional<QVParserResult> QVSmartDateParser::resultFromYearMonthDay(const QString &phrase, bool &refused) const
{
    bool monthFirst = false;
    // The setting decides only where the phrase leaves a choice. "5/6 " is 6 May with a format
    // that starts with MM and 5 June otherwise; "5-6 " is 6 May either way, since the day-first
    // pattern takes slashes only.
    if (startsWith(QVSettings::getDateFormatMonthDay(), QStringLiteral("MM"), true))
        monthFirst = m_monthFirstA.match(phrase).hasMatch() || m_monthFirstB.match(phrase).hasMatch();
    else
        monthFirst = !m_dayFirst.match(phrase).hasMatch();

    qint64 year = 0, month = 0, day = 0;
    QRegularExpressionMatchIterator numbers = m_digits.globalMatch(phrase);
    // Sorts the numbers by size. Above 1000 is the year. Above 12 can only be the day, so a
    // smaller number already held as the day moves to the month. The rest go by monthFirst.
    // "25/6/2024 " gives day 25, then month 6, then year 2024 under either setting.
    while (numbers.hasNext() && !(year && month && day)) {
        const qint64 n = numbers.next().captured(0).toLongLong();
        if (n > 1000) {
            year = n;
        } else if (n > 12) {
            if (month == 0)
                month = day;
            day = n;
        } else if (month == 0 && monthFirst) {
            month = n;
        } else if (day == 0) {
            day = n;
        } else {
            month = n;
        }
    }
    if (year == 0) {
        const QVDate now = QVDate::now();
        // Only months are compared: in November "3/5" goes to next year, while an earlier day of
        // November stays in this one.
        year = month < now.month() ? now.year() + 1 : now.year();
    }
    if (month < 1 || month > 12 || day < 1)
        return std::nullopt;
    // The month's length depends on the year, so this waits until the year is known: 29 February
    // passes in 2024 and is refused in 2023.
    if (day > QVDate::getMaxDayOf1BasedMonth(QVDate::dateInitWithYear(year, month, 1))) {
        refused = true;
        return std::nullopt;
    }
    return makeResult(14, QVDate::dateInitWithYear(year, month, day), phrase);
}

// Gives 1 to 12, or 0 when no month word occurs. The list is searched in calendar order, so the
// earliest month of the year wins, not the first one in the phrase.
int QVSmartDateParser::firstMonthIn(const QString &phrase) const
{
    for (int i = 0; i < m_monthWords.size(); ++i) {
        if (m_monthWords.at(i).match(phrase).hasMatch())
            return i + 1;
    }
    return 0;
}

// A day that the month does not have ("feb 30") gives no date. The month is this year's, or next
// year's when it has passed (as a date in digits reads it); "feb 29" is the next 29 February, the
// first a leap year has from then on.
static std::optional<QVParserResult> monthDayOfThisYear(int month, qint64 day, const QString &phrase, bool &refused)
{
    const QVDate now = QVDate::now();
    qint64 year = month < now.month() ? now.year() + 1 : now.year();
    // Leap years can lie eight years apart, as 2096 and 2104 do, so eight steps are enough to
    // reach the next 29 February. "feb 30" uses up all the steps and is refused below.
    for (int i = 0; i < 8 && day >= 1 && day <= 31 && !QDate(int(year), month, int(day)).isValid(); ++i)
        ++year;
    if (day < 1 || day > QVDate::getMaxDayOf1BasedMonth(QVDate::dateInitWithYear(year, month, 1))) {
        refused = true;
        return std::nullopt;
    }
    // 6 is 2 + 4: the year in the date is worked out here, not named by the phrase.
    return makeResult(6, QVDate::dateInitWithYear(year, month, day), phrase);
}

std::optional<QVParserResult> QVSmartDateParser::resultFromMonthDayString(const QString &phrase, bool &refused) const
{
    for (int i = 0; i < m_monthWords.size(); ++i) {
        if (!m_monthWords.at(i).match(phrase).hasMatch())
            continue;
        const QRegularExpressionMatch digits = m_digits.match(phrase);
        if (digits.hasMatch())
            return monthDayOfThisYear(i + 1, digits.captured(0).toLongLong(), phrase, refused);
    }
    return std::nullopt;
}

std::optional<QVParserResult> QVSmartDateParser::resultFromMonthDayPhrase(const QString &phrase, bool &refused) const
{
    const int month = firstMonthIn(phrase);
    int day = 0;
    // Counts down because a longer word contains shorter ones: "twenty-one" also matches the
    // patterns for 20 and 1, and "21" those for 2 and 1.
    for (int d = 31; d >= 1 && day == 0; --d) {
        if (m_dayPhrases.at(d - 1).match(phrase).hasMatch())
            day = d;
    }
    if (month == 0 || day == 0)
        return std::nullopt;
    return monthDayOfThisYear(month, day, phrase, refused);
}

std::optional<QVParserResult> QVSmartDateParser::resultFromWeekday(const QString &phrase) const
{
    const bool next = m_next.match(phrase).hasMatch();
    int index = -1;
    for (int i = 0; i < m_weekdayWords.size() && index < 0; ++i) {
        if (m_weekdayWords.at(i).match(phrase).hasMatch())
            index = i;
    }
    if (index == 8)
        return makeResult(14, QVDate::tomorrow(), phrase);
    if (index == 7)
        return makeResult(14, QVDate::today(), phrase);
    if (index < 0)
        return std::nullopt;
    // Whole calendar days from today, so a clock change never moves the day.
    const qint64 s = QVSettings::getWeekStartsOn();
    const qint64 todayWeekday = QVDate::today().dayOfWeek();
    // Sunday is 7 here and in t, so both lie in 1 to 7 and can be compared with s.
    const qint64 w = todayWeekday == 0 ? 7 : todayWeekday;
    const qint64 t = index == 0 ? 7 : index;
    // Days from today back to the first day of the current week. With s = 1 and a Wednesday, w =
    // 3, this is -2; with s = 6 it is 6 - 3 - 7 = -4.
    const qint64 firstDay = s <= w ? s - w : s - w - 7;
    // Adds the weekday's place in the week. From that Wednesday with s = 1, "fri" is -2 - 1 + 5 =
    // 2 and "next fri" is 9. "mon" gives -2, already past, and moves a week on to 5.
    qint64 days = firstDay + (next ? 7 : 0) - s + (s <= t ? t : t + 7);
    if (days < 0)
        days += 7;
    return makeResult(14, QVDate::daySinceToday(days), phrase);
}

std::optional<QVParserResult> QVSmartDateParser::resultFromYear(const QString &phrase) const
{
    const QRegularExpressionMatch year = m_year.match(phrase);
    if (!year.hasMatch())
        return std::nullopt;
    const QVDate today = QVDate::today();
    return makeResult(8, QVDate::dateInitWithYear(year.captured(0).toLongLong(), today.month(), today.day()), phrase);
}

std::optional<QVParserResult> QVSmartDateParser::resultFromMonth(const QString &phrase) const
{
    const int month = firstMonthIn(phrase);
    if (month == 0)
        return std::nullopt;
    // The phrase names no day, so the date is the first of the month in the current year.
    return makeResult(6, QVDate::dateInitWithYear(QVDate::now().year(), month, 1), phrase);
}

std::optional<QVParserResult> QVSmartDateParser::resultFromTime(const QString &phrase) const
{
    const QString trimmed = stringByTrimmingCharacters(phrase, QStringLiteral(" ,.;:"));

    qint64 hour = -1;
    qint64 minute = 0;
    qsizetype afterHour = 0;
    QRegularExpressionMatchIterator numbers = m_digits.globalMatch(trimmed);
    // Reads the hour and, if there is one, the minute, which otherwise stays 0. The seconds of
    // "10:20:30" are left out.
    for (int i = 0; i < 2 && numbers.hasNext(); ++i) {
        const QRegularExpressionMatch number = numbers.next();
        if (i == 0) {
            hour = number.captured(0).toLongLong();
            afterHour = number.capturedEnd(0);
        } else {
            minute = number.captured(0).toLongLong();
        }
    }
    if (hour < 0)
        return std::nullopt;
    // The designator follows the digits; the "a" of a leading "at" is none.
    const QString tail = trimmed.mid(afterHour);
    if (m_designator.match(tail).hasMatch()) {
        // 3 pm becomes 15 and 12 pm stays 12, while 12 am becomes 0. Without a designator the hour
        // is kept, so "15:00" is 15.
        if (m_afternoon.match(tail).hasMatch())
            hour = hour == 12 ? 12 : hour + 12;
        else if (hour == 12)
            hour = 0;
    }
    QVParserResult result = makeResult(1, QVDate::todayWithHour(hour, minute), phrase);
    const qint64 minuteOfDay = (hour * 60 + minute) % 1440;   // "at 31" reads as 07:00, as on the clock
    result.hour = qint32(minuteOfDay / 60);
    result.minute = qint32(minuteOfDay % 60);
    return result;
}
