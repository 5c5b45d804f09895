/*
 * Finds the per-user data folder and creates folders and files that their owner alone can open.
 * makePrivateDirectory() measures its path against quorvaDirectory() to decide how many folders to
 * narrow. makePrivateFile() creates no parent folder, so the folder has to exist before it is
 * called. No state is kept between calls.
 */
#include "QVStandardPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QVStandardPaths {

QString applicationSupportDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString quorvaDirectory()
{
    return QDir(applicationSupportDirectory()).filePath(QStringLiteral("QuorvaMac"));
}

bool makePrivateDirectory(const QString &path)
{
    const QString top = QDir::cleanPath(QFileInfo(quorvaDirectory()).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The folders to narrow, outermost first: the program's folder and those below it down to the
    // path, or the path alone when it lies elsewhere.
    QStringList folders;
    // The added slash keeps a sibling such as QuorvaMac2 from counting as a folder inside
    // QuorvaMac.
    if (target == top || target.startsWith(top + QLatin1Char('/'))) {
        folders << top;
        const QStringList below = target.mid(top.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString folder = top;
        for (const QString &name : below)
            folders << (folder += QLatin1Char('/') + name);
    } else {
        folders << target;
    }
    if (!QDir().mkpath(QFileInfo(folders.first()).absolutePath()))
        return false;
    for (const QString &folder : std::as_const(folders)) {
        const QByteArray native = QFile::encodeName(folder);
        // A folder that exists already is accepted here; the stat() below rejects a file of the
        // same name.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat info {};
        if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        // The mask 07777 takes in the set-id and sticky bits too, so 02700 is also brought back to
        // 0700.
        if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
            return false;
    }
    return true;
}

bool makePrivateFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat info {};
    // Working on the open descriptor means that the file checked is the file narrowed, even if the
    // path is renamed meanwhile.
    bool narrow = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (narrow && (info.st_mode & 07777) != 0600)
        narrow = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return narrow;
}

} // namespace QVStandardPaths
