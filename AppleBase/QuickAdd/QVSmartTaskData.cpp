/*
 * Derives a cleaned copy and a log text from the fields of a parsed line, leaving the object
 * itself unchanged.
 */
#include "QVSmartTaskData.h"

#include "QVStringHelpers.h"

namespace {

// The name trimmed; null when nothing is left.
QString trimmedName(const QString &name)
{
    const QString trimmed = stringByTrimWhiteSpaceAndNewLine(name);
    return trimmed.isEmpty() ? QString() : trimmed;
}

} // namespace

QVSmartTaskData QVSmartTaskData::withNamesTrimmed() const
{
    QVSmartTaskData data = *this;
    data.projectName = trimmedName(projectName);
    data.contextName = trimmedName(contextName);
    data.tags.clear();
    // Reads this object's own list while filling the copy's, so clearing the copy loses nothing:
    // {"a ", " ", "a"} becomes {"a", "a"}.
    for (const QString &tag : tags) {
        const QString name = trimmedName(tag);
        if (!name.isNull())
            data.tags.append(name);
    }
    return data;
}

QString QVSmartTaskData::description() const
{
    // One arg() call fills all nine places at once, so a title that contains "%2" is printed as
    // typed.
    return QStringLiteral("title:%1\n, description:%2\n, project:%3\n, context:%4\n, priority:%5\n, allDay:%6\n, "
                          "startAt:%7\n, endAt:%8\n, tags:%9\n")
        .arg(title, desc, projectName, contextName, QString::number(priority), QString::number(allDay ? 1 : 0),
             startAt.description(), endAt.description(), QStringLiteral("(") + tags.join(QStringLiteral(", ")) + QStringLiteral(")"));
}
