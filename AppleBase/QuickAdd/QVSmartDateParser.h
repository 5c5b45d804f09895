#pragma once

#include "QVParserResult.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <optional>

// Recognises one English date or time phrase at the very start of a text ("tomorrow ",
// "next friday ", "march 5th ", "12/25 ", "3pm", "2 hours from now ") and gives the date with the
// mask of the parts the phrase fixes. The words are fixed English; the week start and the
// month-day order come from QVSettings. Every pattern is compiled once, when the recogniser is
// made. Each match looks only as far into the text as its phrase reaches, so a phrase at the
// start of a long text costs what it costs in a short one. Main thread only.
class QVSmartDateParser
{
public:
    // The shared recogniser, made on first use.
    static const QVSmartDateParser &sharedInstance();
    static std::optional<QVParserResult> parserAtBeginOfString(QStringView text)
    {
        return sharedInstance().parse(text);
    }

    QVSmartDateParser();
    // The phrase at the start of the text, or none when no phrase gives a date. A text holding
    // an unpaired UTF-16 surrogate anywhere gives none: the pattern library refuses such a text.
    std::optional<QVParserResult> parse(QStringView text) const;

    // The index of the last unpaired UTF-16 surrogate of the text; -1 when there is none.
    static qsizetype lastUnpairedSurrogate(QStringView text);

private:
    friend class QVSmartParser;
    // parse() of a text known to hold no unpaired surrogate, which is then not checked again:
    // the sentence parser checks its line once instead of each remainder of it.
    std::optional<QVParserResult> parseWellFormed(QStringView text) const;

    enum class Form { FromNow, YearMonthDay, MonthDayDigit, MonthDayString, MonthDayPhrase, Weekday, Year, Month, Time };
    struct Matcher
    {
        Form form;
        QRegularExpression pattern;
    };

    // The anchored match at the start of a well-formed text; the subject is not checked again.
    static QString firstMatchInString(QStringView text, const QRegularExpression &pattern);
    // `refused` is set when the phrase names a day its month does not have.
    std::optional<QVParserResult> convert(Form form, const QString &phrase, bool &refused) const;

    std::optional<QVParserResult> resultFromFromNow(const QString &phrase) const;
    std::optional<QVParserResult> resultFromHourMinuteFromNow(const QString &phrase) const;
    std::optional<QVParserResult> resultFromYearMonthDay(const QString &phrase, bool &refused) const;
    std::optional<QVParserResult> resultFromMonthDayString(const QString &phrase, bool &refused) const;
    std::optional<QVParserResult> resultFromMonthDayPhrase(const QString &phrase, bool &refused) const;
    std::optional<QVParserResult> resultFromWeekday(const QString &phrase) const;
    std::optional<QVParserResult> resultFromYear(const QString &phrase) const;
    std::optional<QVParserResult> resultFromMonth(const QString &phrase) const;
    std::optional<QVParserResult> resultFromTime(const QString &phrase) const;

    // The month (1-12) of the first month name found in the phrase, or 0.
    int firstMonthIn(const QString &phrase) const;

    QList<Matcher> m_matchers;                  // in the order they are tried
    QList<QRegularExpression> m_monthWords;     // January first
    QList<QRegularExpression> m_weekdayWords;   // Sunday 0 … Saturday 6, today 7, tomorrow 8
    QList<QRegularExpression> m_dayPhrases;     // index d - 1: number word, ordinal or digits of day d
    QRegularExpression m_hourMinute;            // case-sensitive
    QRegularExpression m_number;
    QRegularExpression m_digits;
    QRegularExpression m_year;
    QRegularExpression m_next;
    QRegularExpression m_monthFirstA;
    QRegularExpression m_monthFirstB;
    QRegularExpression m_dayFirst;
    QList<QPair<QRegularExpression, int>> m_units;   // unit pattern, minutes per unit
    QRegularExpression m_designator;
    QRegularExpression m_afternoon;
};
