#include "QVSmartTaskData.h"

QString QVSmartTaskData::description() const
{
    return QStringLiteral("title:%1\n, description:%2\n, project:%3\n, context:%4\n, priority:%5\n, allDay:%6\n, "
                          "startAt:%7\n, endAt:%8\n, tags:%9\n")
        .arg(title, desc, projectName, contextName, QString::number(priority), QString::number(allDay ? 1 : 0),
             startAt.description(), endAt.description(), QStringLiteral("(") + tags.join(QStringLiteral(", ")) + QStringLiteral(")"));
}
