#pragma once

// Helpers shared by the tests of the per-user files: a fresh user folder made current for one
// test, the lines the log file gained, and whole-file reads.

#include "QuorvaTestLog.h"

#include "QVPropertyList.h"
#include "QVStandardPaths.h"
#include "QVUserAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace UserFolderTest {

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using QuorvaTest::LogMark;

inline QString logPath()
{
    return QuorvaTest::logFilePath();
}

// A temporary user folder that is the current directory while it lives, with fresh stores and
// a fresh current account; the previous directory is current again afterwards.
class UserFolder
{
public:
    UserFolder() : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_folder.path());
        QVPropertyList::sharedInstanceReset();
        QVUserAccount::resetCurrentAccount();
    }
    ~UserFolder()
    {
        QVPropertyList::sharedInstanceReset();
        QDir::setCurrent(m_previous);
    }
    UserFolder(const UserFolder &) = delete;
    UserFolder &operator=(const UserFolder &) = delete;

    bool isValid() const { return m_folder.isValid() && QDir::currentPath() == QDir(m_folder.path()).canonicalPath(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_folder;
};

} // namespace UserFolderTest
