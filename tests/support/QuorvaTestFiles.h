#pragma once

#include <QString>

#include <sys/resource.h>

// Making file writes fail on purpose, alike for every user, the superuser included.
namespace QuorvaTest {

// While it lives, no file this process writes may grow beyond `bytes`: a write past the limit
// fails (EFBIG) instead of ending the process with SIGXFSZ. New files can still be made, so this
// cuts a write off after its file exists.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// While it lives, a folder is read-only (read and search for its owner) and the calling thread
// gives up its rights to override file permissions, so the superuser is refused new files there
// too. holds() answers whether a new file in the folder is really refused.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool holds() const;

private:
    QString m_path;
    bool m_rightsSetAside = false;
    unsigned m_savedEffective[2] = {0, 0};
};

} // namespace QuorvaTest
