#pragma once

#include "QVParserResult.h"

#include <QString>
#include <optional>

// One recognised element of a typed line.
struct QuorvaTaskDataElem
{
    enum Type : qint32 { StartDate = 0, Deadline = 1, Context = 2, Project = 3, Tag = 4, Priority = 5 };

    qint32 type = StartDate;
    QString preposition;                 // the marker or keyword that introduced it; null for none
    QString textData;                    // the date phrase, the name or the priority word
    std::optional<QVParserResult> data;  // the date of a date element
    QVTextRange range;                   // its span in the line after the pre-pass

    // How many characters the element covers where it was found.
    qsizetype length() const { return preposition.size() + textData.size(); }
};
