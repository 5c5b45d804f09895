#include "QVSmartParser.h"

#include "QVDatabase.h"
#include "QVDBContext.h"
#include "QVDefines.h"
#include "QVGlobalData.h"
#include "QVLocalizedString.h"
#include "QVSmartDateParser.h"
#include "QVStringHelpers.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace {

const QString kMarkers = QStringLiteral("^@!&#,;");
const QString kProjectStops = QStringLiteral("^@#!&,;");
const QString kSeparators = QStringLiteral("^@#!&,.; ");

// The longest of the names that the text starts with (ignoring case); the first of equal length.
QString longestNamePrefix(QStringView text, const QStringList &names)
{
    QString best;
    for (const QString &name : names) {
        if (name.size() > best.size() && text.startsWith(name, Qt::CaseInsensitive))
            best = name;
    }
    return best;
}

// Whether the text begins with the prefix, ignoring case; never for an empty prefix.
bool startsWithIgnoringCase(QStringView text, QStringView prefix)
{
    return !prefix.isEmpty() && text.startsWith(prefix, Qt::CaseInsensitive);
}

QuorvaTaskDataElem makeElem(qint32 type, const QString &preposition, const QString &textData,
                            const std::optional<QVParserResult> &data = std::nullopt)
{
    QuorvaTaskDataElem elem;
    elem.type = type;
    elem.preposition = preposition;
    elem.textData = textData;
    elem.data = data;
    return elem;
}

// A day written as digits: "mmdd" or "yyyymmdd".
struct DigitDay
{
    bool hasYear = false;
    int year = 0;
    int month = 0;
    int day = 0;
};

// The day written at `from` as four or eight ASCII digits; `end` is set to where the digits end.
// At most nine digits are read.
std::optional<DigitDay> digitDayAt(QStringView text, qsizetype from, qsizetype &end)
{
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    end = from;
    while (end < text.size() && end - from < 9 && isDigit(text.at(end)))
        ++end;
    if (end - from != 4 && end - from != 8)
        return std::nullopt;
    qsizetype at = from;
    const auto number = [&](int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++at)
            value = value * 10 + (text.at(at).unicode() - '0');
        return value;
    };
    DigitDay day;
    day.hasYear = end - from == 8;
    if (day.hasYear)
        day.year = number(4);
    day.month = number(2);
    day.day = number(2);
    return day;
}

// The date of a day written as digits: with a year, that day; without one, the first such day
// not before `from`, in the first year that has it (29 February moves on to a leap year).
// None for a day no year has ("0231", "1301").
QVDate dateOfDigitDay(const DigitDay &digits, const QDate &from)
{
    if (digits.hasYear) {
        const QDate date(digits.year, digits.month, digits.day);
        return date.isValid() ? QVDate::dateInitWithYear(date.year(), date.month(), date.day()) : QVDate();
    }
    if (digits.month < 1 || digits.month > 12)
        return {};
    int year = from.year();
    if (digits.month < from.month() || (digits.month == from.month() && digits.day < from.day()))
        ++year;
    for (int i = 0; i < 8; ++i, ++year) {
        if (QDate(year, digits.month, digits.day).isValid())
            return QVDate::dateInitWithYear(year, digits.month, digits.day);
    }
    return {};
}

QDate calendarDay(const QVDate &date)
{
    return QDate(int(date.year()), int(date.month()), int(date.day()));
}

// Whether a date element was written with a marker that takes it out of the title: "^" for a
// start, "-" for a day written as digits.
bool isMarkedDate(const QuorvaTaskDataElem &elem)
{
    return elem.preposition.contains(QLatin1Char('^')) || elem.preposition.startsWith(QLatin1Char('-'));
}

} // namespace

QVSmartParser &QVSmartParser::sharedParser()
{
    static QVSmartParser parser;
    parser.setIgnoreContext(false);
    parser.setIgnoreProject(false);
    return parser;
}

QVSmartTaskData QVSmartParser::parse(const QString &sentence)
{
    return sharedParser().parser(sentence);
}

QVSmartParser::QVSmartParser()
    : m_separatorCharacters(QStringLiteral("^@#!&,.; "))
    , m_timePrepositions{QString(QLatin1String("")), QStringLiteral("@")}
    , m_deadlinePrepositions{QStringLiteral("due "), QStringLiteral("deadline "), QStringLiteral("end line "),
                             QStringLiteral("endline ")}
{
    for (const char *key : {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "today",
                            "date_today", "tomorrow", "date_tomorrow"})
        m_startTimeTexts << QVLocalizedString(QString::fromLatin1(key));
    for (const char *key : {"priority_low", "priority_medium", "priority_high"})
        m_priorityTexts << QVLocalizedString(QString::fromLatin1(key));
}

void QVSmartParser::resetTaskData()
{
    m_taskData = QVSmartTaskData();
    m_contextDataElem.reset();
    m_projectRanges.clear();
    m_contextRanges.clear();
    m_tagRanges.clear();
    m_priorityRanges.clear();
    m_startTimeElems.clear();
    m_deadlineElems.clear();
    m_startTimeStatus = 0;
    m_endTimeStatus = 0;
}

QStringView QVSmartParser::trimWordFrom(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (kSeparators.contains(text.at(i)))
            return text.mid(i + 1);
    }
    return text.mid(text.size());
}

QStringView QVSmartParser::getFirstWordFrom(QStringView text, QStringView separators)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (separators.contains(text.at(i)))
            return text.left(i);
    }
    return text;
}

QVSmartTaskData QVSmartParser::parser(const QString &sentence)
{
    resetTaskData();
    if (sentence.isNull())
        return m_taskData;

    // Pre-pass: a space before every marker, so each starts a word of its own.
    const QString typed = stringByTrimWhiteSpaceAndNewLine(sentence) + QLatin1Char(' ');
    QString prepassed;
    prepassed.reserve(typed.size() * 2);
    for (const QChar c : typed) {
        if (kMarkers.contains(c))
            prepassed += QLatin1Char(' ');
        prepassed += c;
    }

    // Walked by position: every recogniser gets a view of the rest, nothing is copied per word.
    const QStringView line(prepassed);
    m_sentence = line;
    m_lastUnpairedSurrogate = QVSmartDateParser::lastUnpairedSurrogate(line);
    m_spacesFrom = m_spacesEnd = 0;
    m_spacesDateless = false;
    qsizetype position = 0;
    while (position < line.size()) {
        const QStringView rest = line.mid(position);
        std::optional<QuorvaTaskDataElem> elem = getDateFromSentence(rest);
        if (!elem)
            elem = getContextDataFromSentence(rest);
        if (!elem)
            elem = getProjectDataFromSentence(rest);
        if (!elem)
            elem = getTagDataFromSentence(rest);
        if (!elem)
            elem = getPriorityDataFromSentence(rest);
        if (elem) {
            const qsizetype length = std::min(elem->length(), rest.size());
            elem->range = {position, length};
            setTaskDataElem(*elem);
            position += length;
        } else {
            position += rest.size() - trimWordFrom(rest).size();
        }
    }
    m_sentence = QStringView();

    const QVDate earliest = QVDate::dateInitWithYear(2000, 1, 1);
    m_taskData.startAt = translateDate(m_startTimeElems);
    if (m_taskData.startAt.isValid() && !QVDate::isAfter(m_taskData.startAt, earliest)) {
        m_taskData.startAt = QVDate();
        m_startTimeElems.clear();
    }
    m_taskData.endAt = translateDate(m_deadlineElems);
    if (m_taskData.endAt.isValid() && !QVDate::isAfter(m_taskData.endAt, earliest)) {
        m_taskData.endAt = QVDate();
        m_deadlineElems.clear();
    }
    m_taskData.title = getTileFromSentence(prepassed);
    if (QVDate::isAfter(m_taskData.startAt, m_taskData.endAt))
        m_taskData.endAt = QVDate();

    m_taskData.allDay = true;
    for (const QVDate &date : {m_taskData.startAt, m_taskData.endAt}) {
        if (date.isValid() && (date.hour() != 0 || date.minute() != 0))
            m_taskData.allDay = false;
    }
    return m_taskData;
}

std::optional<QVParserResult> QVSmartParser::dateAtBeginOf(QStringView text)
{
    // The text runs to the end of the line. The recogniser refuses a text that holds an unpaired
    // surrogate, so one at or after the text's start (a text starting inside a pair included)
    // means no date; any other text is well-formed and is not checked again.
    const qsizetype start = text.data() - m_sentence.data();
    if (text.isEmpty() || start <= m_lastUnpairedSurrogate || text.front().isLowSurrogate())
        return std::nullopt;
    // Every date phrase begins, after any spaces, with a letter or a digit: a text that begins
    // otherwise (a marker, a comma) is not tried. The spaces a text begins with are found once per
    // run of them, and inside a run every phrase takes the whole rest of the run and goes on with
    // the same text after it: where one try in the run found no date, none at a later position in
    // it does, so those are not tried again (each would read the rest of the run).
    const bool inSpaces = text.front() == QLatin1Char(' ');
    if (inSpaces && !(start >= m_spacesFrom && start < m_spacesEnd)) {
        qsizetype end = start;
        while (end < m_sentence.size() && m_sentence.at(end) == QLatin1Char(' '))
            ++end;
        m_spacesFrom = start;
        m_spacesEnd = end;
        m_spacesDateless = false;
    }
    const qsizetype first = inSpaces ? m_spacesEnd : start;
    if (first >= m_sentence.size() || (inSpaces && m_spacesDateless))
        return std::nullopt;
    const QChar c = m_sentence.at(first);
    if (c.unicode() < 0x80 && !c.isLetterOrNumber())
        return std::nullopt;
    std::optional<QVParserResult> result = QVSmartDateParser::sharedInstance().parseWellFormed(text);
    if (!result && inSpaces)
        m_spacesDateless = true;
    return result;
}

std::optional<QuorvaTaskDataElem> QVSmartParser::getDateFromSentence(QStringView text)
{
    if (std::optional<QuorvaTaskDataElem> digits = parserDigitDate(text))
        return digits;
    if (std::optional<QuorvaTaskDataElem> deadline = parserDeadline(text))
        return deadline;
    return parserStartDate(text);
}

std::optional<QuorvaTaskDataElem> QVSmartParser::parserDigitDate(QStringView text)
{
    // The forms: "^D" a start, "-D" and "^-D" a deadline, "^D-D" both; D is "mmdd" or "yyyymmdd",
    // and the form ends where a word does.
    const bool caret = text.startsWith(QLatin1Char('^'));
    qsizetype at = caret ? 1 : 0;
    const bool dash = at < text.size() && text.at(at) == QLatin1Char('-');
    if (!caret && !dash)
        return std::nullopt;
    if (dash)
        ++at;
    qsizetype end = at;
    const std::optional<DigitDay> first = digitDayAt(text, at, end);
    if (!first)
        return std::nullopt;
    std::optional<DigitDay> second;
    const qsizetype secondFrom = end + 1;
    if (!dash && end < text.size() && text.at(end) == QLatin1Char('-')) {
        second = digitDayAt(text, secondFrom, end);
        if (!second)
            return std::nullopt;
    }
    if (end < text.size() && !kSeparators.contains(text.at(end)))
        return std::nullopt;

    const bool hasStart = !dash;
    const bool hasDeadline = dash || second;
    // A start is taken while start phrases are; a deadline only where none was given yet.
    if ((hasStart && m_startTimeStatus == 2) || (hasDeadline && m_endTimeStatus != 0))
        return std::nullopt;
    // A day given after a caret stands, as a caret word does: a second one stays in the title.
    if (hasStart) {
        for (const QuorvaTaskDataElem &elem : std::as_const(m_startTimeElems)) {
            if (elem.preposition.contains(QLatin1Char('^')) && elem.data
                && (elem.data->dateType & (QVDatePartYear | QVDatePartMonth | QVDatePartDay)))
                return std::nullopt;
        }
    }
    const QDate today = calendarDay(QVDate::today());
    const QVDate firstDate = dateOfDigitDay(*first, today);
    if (!firstDate.isValid())
        return std::nullopt;
    QVDate secondDate;
    if (second) {
        // The end of a span without a year is the first such day from its start on.
        secondDate = dateOfDigitDay(*second, std::max(today, calendarDay(firstDate)));
        if (!secondDate.isValid())
            return std::nullopt;
    }

    const auto dateElem = [](qint32 type, const QString &preposition, QStringView digits, const QVDate &date) {
        QVParserResult result;
        result.dateString = digits.toString();
        result.dateType = QVDatePartYear | QVDatePartMonth | QVDatePartDay;
        result.date = date;
        result.range = {0, digits.size()};
        return makeElem(type, preposition, result.dateString, result);
    };
    if (dash) {
        m_endTimeStatus = 1;
        return dateElem(QuorvaTaskDataElem::Deadline, text.left(at).toString(), text.mid(at, end - at), firstDate);
    }
    m_startTimeStatus = 1;
    if (m_endTimeStatus == 1)
        m_endTimeStatus = 2;   // as every start phrase closes the deadline
    if (second) {
        QuorvaTaskDataElem deadline = dateElem(QuorvaTaskDataElem::Deadline, QStringLiteral("-"),
                                               text.mid(secondFrom, end - secondFrom), secondDate);
        deadline.range = {text.data() - m_sentence.data() + secondFrom - 1, deadline.length()};
        m_deadlineElems << deadline;
        m_endTimeStatus = 1;
    }
    return dateElem(QuorvaTaskDataElem::StartDate, QStringLiteral("^"), text.mid(1, end - 1), firstDate);
}

std::optional<QuorvaTaskDataElem> QVSmartParser::parserDeadline(QStringView text)
{
    if (text.isEmpty() || m_endTimeStatus == 2)
        return std::nullopt;
    std::optional<QuorvaTaskDataElem> elem;
    for (const QString &keyword : m_deadlinePrepositions) {
        if (!startsWithIgnoringCase(text, keyword))
            continue;
        if (const std::optional<QVParserResult> result = dateAtBeginOf(text.mid(keyword.size()))) {
            elem = makeElem(QuorvaTaskDataElem::Deadline, text.left(keyword.size()).toString(), result->dateString, result);
            break;
        }
    }
    if (elem) {
        if (m_endTimeStatus == 1) {
            // A second deadline keyword cancels the deadline.
            m_endTimeStatus = 2;
            m_deadlineElems.clear();
            return std::nullopt;
        }
        m_endTimeStatus = 1;
        return elem;
    }
    if (m_endTimeStatus == 1) {
        std::optional<QuorvaTaskDataElem> extension = parserDate(text);
        if (extension)
            extension->type = QuorvaTaskDataElem::Deadline;
        return extension;
    }
    return std::nullopt;
}

std::optional<QuorvaTaskDataElem> QVSmartParser::parserDate(QStringView text)
{
    QString preposition;
    for (const QString &candidate : m_timePrepositions) {
        if (startsWithIgnoringCase(text, candidate)) {
            preposition = text.left(candidate.size()).toString();
            break;
        }
    }
    const std::optional<QVParserResult> result = dateAtBeginOf(text.mid(preposition.size()));
    if (!result)
        return std::nullopt;
    return makeElem(QuorvaTaskDataElem::StartDate, preposition, result->dateString, result);
}

std::optional<QuorvaTaskDataElem> QVSmartParser::parserStartDate(QStringView text)
{
    if (text.isEmpty() || m_startTimeStatus == 2)
        return std::nullopt;

    if (text.startsWith(QLatin1Char('^')) && text.size() > 1) {
        const QString word = getFirstWordFrom(text.mid(1), u" ").toString();
        const QString trimmedWord = stringByTrimWhiteSpaceAndNewLine(word);
        for (const QString &startText : m_startTimeTexts) {
            if (trimmedWord.compare(startText, Qt::CaseInsensitive) != 0)
                continue;
            QVParserResult result;
            result.dateString = word;
            result.dateType = 14;
            result.date = dateFromDayOfWeekString(startText);
            result.range = {0, word.size()};
            m_startTimeStatus = 2;
            m_startTimeElems.clear();   // a caret word replaces every start phrase before it
            if (m_endTimeStatus == 1)
                m_endTimeStatus = 2;
            return makeElem(QuorvaTaskDataElem::StartDate, QStringLiteral("^"), word, result);
        }
    }

    // The first of "^" (exact), "" (never) and "@" that the text starts with.
    QString prefix;
    if (text.startsWith(QLatin1Char('^')))
        prefix = QStringLiteral("^");
    else if (text.startsWith(QLatin1Char('@')))
        prefix = QStringLiteral("@");
    const std::optional<QVParserResult> result = dateAtBeginOf(text.mid(prefix.size()));
    if (!result)
        return std::nullopt;
    if (prefix == QLatin1String("@")) {
        // "@monday" names the context "monday" when there is one.
        const std::shared_ptr<QVDatabase> database = QVDatabase::current();
        const QString name = stringByTrimmingCharacters(result->dateString, m_separatorCharacters);
        if (database && !isEmptyString(database->dbContext().findIdByName(name)))
            return std::nullopt;
    }
    m_startTimeStatus = 1;
    if (m_endTimeStatus == 1)
        m_endTimeStatus = 2;
    return makeElem(QuorvaTaskDataElem::StartDate, prefix.isEmpty() ? QString() : prefix, result->dateString, result);
}

QVDate QVSmartParser::dateFromDayOfWeekString(const QString &text) const
{
    const qint64 weekday = QVDate::today().dayOfWeek();
    const qint64 today = weekday == 0 ? 7 : weekday;
    static const char *const kKeys[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday",
                                        "saturday", "today", "tomorrow", "date_today", "date_tomorrow"};
    static const qint64 kTargets[] = {7, 1, 2, 3, 4, 5, 6, 0, -1, 0, -1};   // 0 today, -1 tomorrow
    qint64 target = today;
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        if (text.compare(QVLocalizedString(QString::fromLatin1(kKeys[i])), Qt::CaseInsensitive) != 0)
            continue;
        if (kTargets[i] == -1)
            return QVDate::tomorrow();
        target = kTargets[i] == 0 ? today : kTargets[i];
        break;
    }
    // Whole calendar days, so a clock change never moves the start off midnight.
    return QVDate::daySinceToday(((target - today) % 7 + 7) % 7);
}

std::optional<QuorvaTaskDataElem> QVSmartParser::getContextDataFromSentence(QStringView text) const
{
    for (const QStringView prefix : {QStringView(u"@"), QStringView(u"at ")}) {
        if (!startsWithIgnoringCase(text, prefix))
            continue;
        qsizetype spaces = 0;
        while (prefix.size() + spaces < text.size() && text.at(prefix.size() + spaces) == QLatin1Char(' '))
            ++spaces;
        // Trimmed as a view: only the blanks at its ends are read, never the whole rest.
        const QStringView rest = text.mid(prefix.size()).trimmed();
        const QString name = longestNamePrefix(rest, QVGlobalData::sharedInstance().contextsName());
        if (!name.isEmpty())
            return makeElem(QuorvaTaskDataElem::Context, text.left(prefix.size() + spaces).toString(), name);
    }
    return std::nullopt;
}

std::optional<QuorvaTaskDataElem> QVSmartParser::getProjectDataFromSentence(QStringView text) const
{
    if (!text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    const QStringView rest = text.mid(1);
    const qsizetype closing = rest.indexOf(QLatin1Char('#'));
    if (closing >= 0) {
        const QStringView between = rest.left(closing);
        if (std::none_of(between.begin(), between.end(), [](QChar c) { return kProjectStops.contains(c); })) {
            if (between.trimmed().isEmpty())
                return std::nullopt;
            // The element covers both markers and the space after the closing one; a character
            // other than a space there (typed right after the marker) stays in the sentence.
            const qsizetype after = 1 + closing + 1;
            const bool spaceAfter = after < text.size() && text.at(after).isSpace();
            return makeElem(QuorvaTaskDataElem::Project, spaceAfter ? QStringLiteral("# #") : QStringLiteral("##"),
                            between.toString());
        }
    }
    const QString existing = longestNamePrefix(rest, QVGlobalData::sharedInstance().projectsName());
    if (!existing.isEmpty())
        return makeElem(QuorvaTaskDataElem::Project, QStringLiteral("#"), existing);
    qsizetype end = 0;
    bool seenText = false;
    for (; end < rest.size(); ++end) {
        const QChar c = rest.at(end);
        if (kProjectStops.contains(c) || (c == QLatin1Char(' ') && seenText))
            break;
        if (c != QLatin1Char(' '))
            seenText = true;
    }
    const QStringView scanned = rest.left(end);
    if (scanned.trimmed().isEmpty())
        return std::nullopt;
    return makeElem(QuorvaTaskDataElem::Project, QStringLiteral("#"), scanned.toString());
}

std::optional<QuorvaTaskDataElem> QVSmartParser::getTagDataFromSentence(QStringView text) const
{
    if (!text.startsWith(QLatin1Char('&')))
        return std::nullopt;
    const QStringView rest = text.mid(1);
    const QString existing = longestNamePrefix(rest, QVGlobalData::sharedInstance().tagsName());
    if (!existing.isEmpty())
        return makeElem(QuorvaTaskDataElem::Tag, QStringLiteral("&"), existing);
    const QStringView word = getFirstWordFrom(rest, u" ");
    if (word.isEmpty())
        return std::nullopt;   // "Tom & Jerry": the "&" stays in the title
    return makeElem(QuorvaTaskDataElem::Tag, QStringLiteral("&"), word.toString());
}

std::optional<QuorvaTaskDataElem> QVSmartParser::getPriorityDataFromSentence(QStringView text)
{
    qint64 level = 0;
    if (text.startsWith(u"! ! !") || text.startsWith(u"！！！"))
        level = 3;
    else if (text.startsWith(u"! !") || text.startsWith(u"！！"))
        level = 2;
    else if (text.startsWith(QLatin1Char('!')) || text.startsWith(u"！"))
        level = 1;
    if (level > 0 && m_priorityRanges.isEmpty() && m_taskData.priority < level)
        m_taskData.priority = level;

    if (level > 0 && text.size() > 1) {
        const QStringView word = getFirstWordFrom(text.mid(1), u" ");
        const QStringView trimmedWord = word.trimmed();
        for (const QString &priorityText : m_priorityTexts) {
            if (trimmedWord.compare(priorityText, Qt::CaseInsensitive) == 0)
                return makeElem(QuorvaTaskDataElem::Priority, QStringLiteral("!"), word.toString());
        }
    }
    return std::nullopt;
}

void QVSmartParser::setTaskDataElem(const QuorvaTaskDataElem &elem)
{
    switch (elem.type) {
    case QuorvaTaskDataElem::StartDate:
        m_startTimeElems << elem;
        break;
    case QuorvaTaskDataElem::Deadline:
        m_deadlineElems << elem;
        break;
    case QuorvaTaskDataElem::Context:
        if (m_ignoreContext)
            break;
        m_taskData.contextName = elem.textData;
        m_contextDataElem = elem;
        m_contextRanges << elem.range;
        break;
    case QuorvaTaskDataElem::Project:
        if (m_ignoreProject)
            break;
        m_taskData.projectName = elem.textData;
        m_projectRanges << elem.range;
        break;
    case QuorvaTaskDataElem::Tag:
        m_taskData.tags << elem.textData;
        m_tagRanges << elem.range;
        break;
    case QuorvaTaskDataElem::Priority:
        m_taskData.priority = QVDefines::priorityFromLocalizedTitle(stringByTrimWhiteSpaceAndNewLine(elem.textData));
        m_priorityRanges << elem.range;
        break;
    }
}

QVDate QVSmartParser::translateDate(const QList<QuorvaTaskDataElem> &elems)
{
    if (elems.isEmpty())
        return {};
    qint32 gathered = 0;
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0;
    for (const QuorvaTaskDataElem &elem : elems) {
        if (!elem.data)
            continue;
        const qint32 bits = elem.data->dateType;
        if (gathered & bits)
            return {};   // two phrases fix the same part
        const QVDate date = elem.data->date;
        if (bits & QVDatePartYear)
            year = date.year();
        if (bits & QVDatePartMonth)
            month = date.month();
        if (bits & QVDatePartDay)
            day = date.day();
        if (bits & QVDatePartTime) {
            // The time as typed: today's reading of it may have been moved by a clock change.
            hour = elem.data->hour >= 0 ? elem.data->hour : date.hour();
            minute = elem.data->minute >= 0 ? elem.data->minute : date.minute();
        }
        gathered |= bits;
    }

    const QVDate now = QVDate::now();
    if (year == 0 && month == 0 && day == 0) {
        const bool earlier = hour < now.hour() || (hour == now.hour() && minute < now.minute());
        return earlier ? QVDate::tomorrowWithHour(hour, minute) : QVDate::todayWithHour(hour, minute);
    }
    if (year == 0) {
        const bool passed = (month != 0 && month < now.month())
            || (month == now.month() && day != 0 && day < now.day());
        year = passed ? now.year() + 1 : now.year();
        if (month == 0)
            month = now.month();
        if (day == 0)
            day = now.day();
        // A day some years lack (29 February) is the next one there is.
        for (int i = 0; i < 8 && day <= 31 && !QDate(int(year), int(month), int(day)).isValid(); ++i)
            ++year;
    } else if (year <= now.year()) {
        if (month == 0)
            month = now.month();
        if (day == 0)
            day = now.day();
    } else {
        if (month == 0)
            month = 1;
        if (day == 0)
            day = 1;
    }
    return QVDate::dateInitWithYear(year, month, day, hour, minute);
}

QString QVSmartParser::getTileFromSentence(const QString &sentence) const
{
    QList<QVTextRange> ranges;
    for (const QList<QuorvaTaskDataElem> *elems : {&m_startTimeElems, &m_deadlineElems}) {
        for (const QuorvaTaskDataElem &elem : *elems) {
            if (isMarkedDate(elem))
                ranges << elem.range;
        }
    }
    ranges << m_contextRanges << m_projectRanges << m_tagRanges << m_priorityRanges;
    // The recorded spans never overlap (each was consumed where it was found) but for the deadline
    // of "^mmdd-mmdd", which lies inside its start's, so taking them all out in one pass leaves
    // what taking them out one by one would.
    std::vector<bool> removed(size_t(sentence.size()), false);
    for (const QVTextRange &range : ranges) {
        const qsizetype from = std::clamp<qsizetype>(range.location, 0, sentence.size());
        const qsizetype to = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), from, sentence.size());
        std::fill(removed.begin() + from, removed.begin() + to, true);
    }
    QString kept;
    kept.reserve(sentence.size());
    for (qsizetype i = 0; i < sentence.size(); ++i) {
        if (!removed[size_t(i)])
            kept.append(sentence.at(i));
    }
    const QString title = stringByTrimWhiteSpaceAndNewLine(kept);

    // Collapse double spaces and take out the space in front of every marker, from the end:
    // each step looks at the character and the one before it, and the characters up to there are
    // still those of the trimmed title, so the dropped ones are marked and left out at the end.
    std::vector<bool> dropped(size_t(title.size()), false);
    bool anyDropped = false;
    for (qsizetype i = title.size() - 1; i >= 1;) {
        const QChar c = title.at(i);
        const QChar p = title.at(i - 1);
        if (c == QLatin1Char(' ') && p == QLatin1Char(' ')) {
            dropped[size_t(i)] = anyDropped = true;
            i -= 1;
        } else if (p == QLatin1Char(' ') && kMarkers.contains(c)) {
            dropped[size_t(i - 1)] = anyDropped = true;
            i -= 2;
        } else {
            i -= 1;
        }
    }
    if (!anyDropped)
        return title;
    QString cleaned;
    cleaned.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (!dropped[size_t(i)])
            cleaned.append(title.at(i));
    }
    return cleaned;
}
