#pragma once

#include "QVDate.h"

#include <QString>
#include <QtGlobal>

// A span of a text: where it starts and how many characters it covers.
struct QVTextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    friend bool operator==(const QVTextRange &, const QVTextRange &) = default;
};

// The bits of QVParserResult::dateType: which parts of the date a phrase fixes.
enum QVDatePart : qint32 {
    QVDatePartTime = 1,    // hour and minute
    QVDatePartDay = 2,
    QVDatePartMonth = 4,
    QVDatePartYear = 8,
};

// One date phrase recognised at the start of a text.
struct QVParserResult
{
    QVTextRange range;      // (0, length of the phrase)
    QString dateString;     // the phrase as typed, leading spaces and the consumed separator included
    qint32 dateType = 0;    // QVDatePart bits
    QVDate date;
    // The hour and minute as typed, for a phrase that fixes the time (-1 otherwise): they go onto
    // the day another phrase names even where today's clock skips them.
    qint32 hour = -1;
    qint32 minute = -1;
};
