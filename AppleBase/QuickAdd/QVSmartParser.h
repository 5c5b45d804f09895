#pragma once

#include "QVSmartTaskData.h"
#include "QuorvaTaskDataElem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Turns one typed line into the fields of a new task: "Call Bob @phone #Home tomorrow 3pm !!"
// gives context "phone", project "Home", a start tomorrow at 15:00 and priority 2.
//
// Markers: "@" context (or a date after it), "at " context, "#" project ("#two words#" for a name
// with spaces), "&" tag, "!" "! !" "! ! !" priority by bangs, "!" with a localized priority word,
// "^" with a localized weekday, today or tomorrow word (closes the start), "due ", "deadline ",
// "end line ", "endline " deadline (every date phrase after it extends the deadline; a second
// keyword cancels it). Date phrases are read by QVSmartDateParser; contexts, projects and tags
// are matched against QVGlobalData's names as last reloaded, and "@" followed by the name of a
// stored context is a context, not a date. Days written as digits, "mmdd" or "yyyymmdd": "^1231"
// a start, "-1224" or "^-1224" a deadline, "^0115-0131" a start and a deadline; a day without a
// year that has passed is next year's. Nothing is written. Main thread only.
//
// The line is walked by positions: each recogniser reads a view of the rest of the line and looks
// only as far as its element reaches, so a parse takes time in proportion to the line.
class QVSmartParser
{
public:
    // The shared parser; every call clears both ignore flags.
    static QVSmartParser &sharedParser();
    // sharedParser() and then parser().
    static QVSmartTaskData parse(const QString &sentence);

    QVSmartParser();

    // Parses one line. The result is also kept (taskData()) until the next parse.
    QVSmartTaskData parser(const QString &sentence);
    const QVSmartTaskData &taskData() const { return m_taskData; }

    // Project (context) elements are still recognised and consumed but not recorded, so their
    // text stays in the title: the project and goal pages (the context page) set these.
    bool ignoreProject() const { return m_ignoreProject; }
    void setIgnoreProject(bool ignore) { m_ignoreProject = ignore; }
    bool ignoreContext() const { return m_ignoreContext; }
    void setIgnoreContext(bool ignore) { m_ignoreContext = ignore; }

    void resetTaskData();

    // The text after the first separator ("^@#!&,.; "); empty when there is none.
    static QStringView trimWordFrom(QStringView text);
    // The text before the first of `separators`; the whole text when there is none; null for null.
    static QStringView getFirstWordFrom(QStringView text, QStringView separators);

private:
    // Each reads the rest of the line from the current position.
    std::optional<QuorvaTaskDataElem> getDateFromSentence(QStringView text);
    // "^mmdd", "-mmdd", "^-mmdd" and "^mmdd-mmdd" (each day also as "yyyymmdd"). The deadline of
    // the last form is recorded here; the start is given.
    std::optional<QuorvaTaskDataElem> parserDigitDate(QStringView text);
    std::optional<QuorvaTaskDataElem> parserDeadline(QStringView text);
    std::optional<QuorvaTaskDataElem> parserStartDate(QStringView text);
    std::optional<QuorvaTaskDataElem> parserDate(QStringView text);
    std::optional<QuorvaTaskDataElem> getContextDataFromSentence(QStringView text) const;
    std::optional<QuorvaTaskDataElem> getProjectDataFromSentence(QStringView text) const;
    std::optional<QuorvaTaskDataElem> getTagDataFromSentence(QStringView text) const;
    std::optional<QuorvaTaskDataElem> getPriorityDataFromSentence(QStringView text);
    // The date phrase at the start of a rest of the line being parsed.
    std::optional<QVParserResult> dateAtBeginOf(QStringView text);
    void setTaskDataElem(const QuorvaTaskDataElem &elem);
    static QVDate translateDate(const QList<QuorvaTaskDataElem> &elems);
    QString getTileFromSentence(const QString &sentence) const;
    QVDate dateFromDayOfWeekString(const QString &text) const;

    QString m_separatorCharacters;
    QStringList m_startTimeTexts;
    QStringList m_timePrepositions;
    QStringList m_deadlinePrepositions;
    QStringList m_priorityTexts;
    QList<QVTextRange> m_tagRanges, m_projectRanges, m_contextRanges, m_priorityRanges;
    QList<QuorvaTaskDataElem> m_startTimeElems, m_deadlineElems;
    qint32 m_startTimeStatus = 0;   // 0 none, 1 collecting, 2 closed
    qint32 m_endTimeStatus = 0;     // 0 none, 1 collecting, 2 closed
    QVSmartTaskData m_taskData;
    std::optional<QuorvaTaskDataElem> m_contextDataElem;
    bool m_ignoreProject = false;
    bool m_ignoreContext = false;
    // While a line is parsed: the line after the pre-pass, and the index of its last unpaired
    // surrogate (-1 for none).
    QStringView m_sentence;
    qsizetype m_lastUnpairedSurrogate = -1;
    // The run of spaces of the line last met by the date recogniser (from a position to its end),
    // and whether no date phrase begins in it.
    qsizetype m_spacesFrom = 0;
    qsizetype m_spacesEnd = 0;
    bool m_spacesDateless = false;
};
