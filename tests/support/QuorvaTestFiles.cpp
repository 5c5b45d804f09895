/*
 * Makes writes fail through the process's file size limit, or through folder permissions together
 * with the thread's capabilities. Each class saves the state it changes in its constructor and
 * puts it back in its destructor. Capabilities belong to a thread, so a ReadOnlyFolder must be
 * destroyed on the thread that made it.
 */
#include "QuorvaTestFiles.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace QuorvaTest {

namespace {

// The capability sets of the calling thread, read and written through the system calls
// directly (the C library has no wrapper).
bool threadCapabilities(__user_cap_data_struct (&data)[2])
{
    // Version 3 splits each set into two 32-bit words, hence the array of two; pid 0 means the
    // calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool setThreadCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

constexpr unsigned kOverrideRights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_saved);
    // Ignored before the limit drops, and restored only after it is lifted, so no write meets the
    // limit with the signal active.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    // Only the soft limit changes, since an unprivileged process could not raise a lowered hard
    // limit again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_handler);
}

ReadOnlyFolder::ReadOnlyFolder(const QString &path) : m_path(path)
{
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    __user_cap_data_struct data[2]{};
    if (!threadCapabilities(data) || !(data[0].effective & kOverrideRights))
        return;
    m_savedEffective[0] = data[0].effective;
    m_savedEffective[1] = data[1].effective;
    // The permitted set is left alone, which lets the destructor make these rights effective
    // again.
    data[0].effective &= ~kOverrideRights;
    m_rightsSetAside = setThreadCapabilities(data);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_rightsSetAside) {
        __user_cap_data_struct data[2]{};
        if (threadCapabilities(data)) {
            data[0].effective = m_savedEffective[0];
            data[1].effective = m_savedEffective[1];
            setThreadCapabilities(data);
        }
    }
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool ReadOnlyFolder::holds() const
{
    QFile probe(QDir(m_path).filePath(QStringLiteral(".quorva-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.remove();
    return false;
}

} // namespace QuorvaTest
