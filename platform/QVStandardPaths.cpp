#include "QVStandardPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace QVStandardPaths {

QString applicationSupportDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString quorvaDirectory()
{
    return QDir(applicationSupportDirectory()).filePath(QStringLiteral("QuorvaMac"));
}

} // namespace QVStandardPaths
