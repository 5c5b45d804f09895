#pragma once

#include "QVDate.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The fields of a new task read from one typed line (QVSmartParser).
struct QVSmartTaskData
{
    QString title;           // the line without the recognised spans; null only for a null line
    QString desc;            // never filled by the parser
    QString projectName;     // the last project recorded, or null
    QString contextName;     // the last context recorded, or null
    qint64 priority = 0;     // 0 none, 1 low, 2 medium, 3 high
    bool allDay = true;      // false when the start or the deadline has a time other than 00:00
    QVDate startAt;
    QVDate endAt;
    QStringList tags;        // in the order met, not de-duplicated

    // A copy whose project, context and tag names are trimmed of white space and newlines, as
    // every road that builds a task from the data looks them up and stores them: the parser's
    // pre-pass leaves a space before the closing "#" of "#two words#", and a new tag's word may
    // end in a tab. A blank project or context name becomes null (none named); a blank tag is
    // left out. The title and every other field are kept as they are.
    QVSmartTaskData withNamesTrimmed() const;

    // For log lines.
    QString description() const;
};
