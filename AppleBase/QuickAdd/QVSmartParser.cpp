#include "QVSmartParser.h"

#include "QVDatabase.h"
#include "QVDBContext.h"
#include "QVDefines.h"
#include "QVGlobalData.h"
#include "QVLocalizedString.h"
#include "QVSmartDateParser.h"
#include "QVStringHelpers.h"

#include <algorithm>

namespace {

const QString kMarkers = QStringLiteral("^@!&#,;");
const QString kProjectStops = QStringLiteral("^@#!&,;");

// The longest of the names that the text starts with (ignoring case); the first of equal length.
QString longestNamePrefix(const QString &text, const QStringList &names)
{
    QString best;
    for (const QString &name : names) {
        if (name.size() > best.size() && startsWith(text, name, true))
            best = name;
    }
    return best;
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

QString QVSmartParser::trimWordFrom(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QStringLiteral("^@#!&,.; ").contains(text.at(i)))
            return text.mid(i + 1);
    }
    return QString(QLatin1String(""));
}

QString QVSmartParser::getFirstWordFrom(const QString &text, const QString &separators)
{
    if (text.isNull())
        return {};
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

    QString rest = prepassed;
    qsizetype position = 0;
    while (!rest.isEmpty()) {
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
            rest = rest.mid(length);
            position += length;
        } else {
            const QString after = trimWordFrom(rest);
            position += rest.size() - after.size();
            rest = after;
        }
    }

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

std::optional<QuorvaTaskDataElem> QVSmartParser::getDateFromSentence(const QString &text)
{
    if (std::optional<QuorvaTaskDataElem> deadline = parserDeadline(text))
        return deadline;
    return parserStartDate(text);
}

std::optional<QuorvaTaskDataElem> QVSmartParser::parserDeadline(const QString &text)
{
    if (text.isEmpty() || m_endTimeStatus == 2)
        return std::nullopt;
    std::optional<QuorvaTaskDataElem> elem;
    for (const QString &keyword : m_deadlinePrepositions) {
        if (!startsWith(text, keyword, true))
            continue;
        if (const std::optional<QVParserResult> result = QVSmartDateParser::parserAtBeginOfString(text.mid(keyword.size()))) {
            elem = makeElem(QuorvaTaskDataElem::Deadline, text.left(keyword.size()), result->dateString, result);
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

std::optional<QuorvaTaskDataElem> QVSmartParser::parserDate(const QString &text) const
{
    QString preposition;
    for (const QString &candidate : m_timePrepositions) {
        if (startsWith(text, candidate, true)) {
            preposition = text.left(candidate.size());
            break;
        }
    }
    const std::optional<QVParserResult> result = QVSmartDateParser::parserAtBeginOfString(text.mid(preposition.size()));
    if (!result)
        return std::nullopt;
    return makeElem(QuorvaTaskDataElem::StartDate, preposition, result->dateString, result);
}

std::optional<QuorvaTaskDataElem> QVSmartParser::parserStartDate(const QString &text)
{
    if (text.isEmpty() || m_startTimeStatus == 2)
        return std::nullopt;

    if (text.startsWith(QLatin1Char('^')) && text.size() > 1) {
        const QString word = getFirstWordFrom(text.mid(1), QStringLiteral(" "));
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

    QString prefix;
    for (const QString &candidate : {QStringLiteral("^"), QString(QLatin1String("")), QStringLiteral("@")}) {
        if (startsWith(text, candidate, candidate != QLatin1String("^"))) {
            prefix = candidate;
            break;
        }
    }
    const std::optional<QVParserResult> result = QVSmartDateParser::parserAtBeginOfString(text.mid(prefix.size()));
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

std::optional<QuorvaTaskDataElem> QVSmartParser::getContextDataFromSentence(const QString &text) const
{
    for (const QString &prefix : {QStringLiteral("@"), QStringLiteral("at ")}) {
        if (!startsWith(text, prefix, true))
            continue;
        qsizetype spaces = 0;
        while (prefix.size() + spaces < text.size() && text.at(prefix.size() + spaces) == QLatin1Char(' '))
            ++spaces;
        const QString rest = stringByTrimWhiteSpaceAndNewLine(text.mid(prefix.size()));
        const QString name = longestNamePrefix(rest, QVGlobalData::sharedInstance().contextsName());
        if (!name.isEmpty())
            return makeElem(QuorvaTaskDataElem::Context, text.left(prefix.size() + spaces), name);
    }
    return std::nullopt;
}

std::optional<QuorvaTaskDataElem> QVSmartParser::getProjectDataFromSentence(const QString &text) const
{
    if (!text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    const QString rest = text.mid(1);
    const qsizetype closing = rest.indexOf(QLatin1Char('#'));
    if (closing >= 0) {
        const QString between = rest.left(closing);
        if (std::none_of(between.begin(), between.end(), [](QChar c) { return kProjectStops.contains(c); })) {
            if (stringByTrimWhiteSpaceAndNewLine(between).isEmpty())
                return std::nullopt;
            // The element covers both markers and the space after the closing one; a character
            // other than a space there (typed right after the marker) stays in the sentence.
            const qsizetype after = 1 + closing + 1;
            const bool spaceAfter = after < text.size() && text.at(after).isSpace();
            return makeElem(QuorvaTaskDataElem::Project, spaceAfter ? QStringLiteral("# #") : QStringLiteral("##"),
                            between);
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
    const QString scanned = rest.left(end);
    if (stringByTrimWhiteSpaceAndNewLine(scanned).isEmpty())
        return std::nullopt;
    return makeElem(QuorvaTaskDataElem::Project, QStringLiteral("#"), scanned);
}

std::optional<QuorvaTaskDataElem> QVSmartParser::getTagDataFromSentence(const QString &text) const
{
    if (!text.startsWith(QLatin1Char('&')))
        return std::nullopt;
    const QString rest = text.mid(1);
    const QString existing = longestNamePrefix(rest, QVGlobalData::sharedInstance().tagsName());
    if (!existing.isEmpty())
        return makeElem(QuorvaTaskDataElem::Tag, QStringLiteral("&"), existing);
    const QString word = getFirstWordFrom(rest, QStringLiteral(" "));
    if (word.isEmpty())
        return std::nullopt;   // "Tom & Jerry": the "&" stays in the title
    return makeElem(QuorvaTaskDataElem::Tag, QStringLiteral("&"), word);
}

std::optional<QuorvaTaskDataElem> QVSmartParser::getPriorityDataFromSentence(const QString &text)
{
    qint64 level = 0;
    if (text.startsWith(QStringLiteral("! ! !")) || text.startsWith(QStringLiteral("！！！")))
        level = 3;
    else if (text.startsWith(QStringLiteral("! !")) || text.startsWith(QStringLiteral("！！")))
        level = 2;
    else if (text.startsWith(QLatin1Char('!')) || text.startsWith(QStringLiteral("！")))
        level = 1;
    if (level > 0 && m_priorityRanges.isEmpty() && m_taskData.priority < level)
        m_taskData.priority = level;

    if (level > 0 && text.size() > 1) {
        const QString word = getFirstWordFrom(text.mid(1), QStringLiteral(" "));
        const QString trimmedWord = stringByTrimWhiteSpaceAndNewLine(word);
        for (const QString &priorityText : m_priorityTexts) {
            if (trimmedWord.compare(priorityText, Qt::CaseInsensitive) == 0)
                return makeElem(QuorvaTaskDataElem::Priority, QStringLiteral("!"), word);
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
            hour = date.hour();
            minute = date.minute();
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
    for (const QuorvaTaskDataElem &elem : m_startTimeElems) {
        if (elem.preposition.contains(QLatin1Char('^')))
            ranges << elem.range;
    }
    ranges << m_contextRanges << m_projectRanges << m_tagRanges << m_priorityRanges;
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const QVTextRange &a, const QVTextRange &b) { return a.location > b.location; });
    QString title = sentence;
    for (const QVTextRange &range : ranges)
        title.remove(range.location, range.length);
    title = stringByTrimWhiteSpaceAndNewLine(title);

    // Collapse double spaces and take out the space in front of every marker.
    for (qsizetype i = title.size() - 1; i >= 1;) {
        const QChar c = title.at(i);
        const QChar p = title.at(i - 1);
        if (c == QLatin1Char(' ') && p == QLatin1Char(' ')) {
            title.remove(i, 1);
            i -= 1;
        } else if (p == QLatin1Char(' ') && kMarkers.contains(c)) {
            title.remove(i - 1, 1);
            i -= 2;
        } else {
            i -= 1;
        }
    }
    return title;
}
