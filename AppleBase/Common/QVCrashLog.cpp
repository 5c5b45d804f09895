#include "QVCrashLog.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

// The duplicate of the current log file's descriptor; -1 while no log is open.
std::atomic<int> s_fd{-1};

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "?";
    }
}

// Appends text or a zero-padded number to a fixed buffer, never past its end.
struct Line
{
    char *buffer;
    int size;
    int length = 0;

    void text(const char *s)
    {
        while (*s && length < size)
            buffer[length++] = *s++;
    }
    void number(long long value, int digits = 1)
    {
        char reversed[24];
        int count = 0;
        const bool negative = value < 0;
        unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        do {
            reversed[count++] = char('0' + rest % 10);
            rest /= 10;
        } while (rest && count < int(sizeof reversed));
        while (count < digits && count < int(sizeof reversed))
            reversed[count++] = '0';
        if (negative && length < size)
            buffer[length++] = '-';
        while (count > 0 && length < size)
            buffer[length++] = reversed[--count];
    }
};

// The civil date of a day count since 1970-01-01 (proleptic Gregorian), without the C library's
// time functions, none of which may run in a signal handler.
void civilFromDays(long long days, long long *year, int *month, int *day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    *month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

void onFatalSignal(int signal)
{
    const int savedErrno = errno;
    const int fd = s_fd.load(std::memory_order_acquire);
    if (fd >= 0) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        char buffer[128];
        const int length = QVCrashLogFormatLine(signal, static_cast<long long>(now.tv_sec), buffer, int(sizeof buffer));
        for (int written = 0; written < length;) {
            const ssize_t n = ::write(fd, buffer + written, size_t(length - written));
            if (n <= 0 && errno != EINTR)
                break;
            if (n > 0)
                written += int(n);
        }
    }
    // The default action from here on. A signal that was sent (abort, kill) comes again at once
    // and ends the program once this handler returns; a fault comes again from the instruction
    // that caused it.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

// A stack of its own for the handler, so that a stack overflow on the main thread still leaves
// a line.
void ensureAlternateStack()
{
    stack_t current {};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    alignas(16) static char memory[64 * 1024];
    stack_t own {};
    own.ss_sp = memory;
    own.ss_size = sizeof memory;
    ::sigaltstack(&own, nullptr);
}

} // namespace

int QVCrashLogFormatLine(int signal, long long secondsSince1970, char *buffer, int size)
{
    Line line{buffer, size};
    const long long days = (secondsSince1970 >= 0 ? secondsSince1970 : secondsSince1970 - 86399) / 86400;
    const long long second = secondsSince1970 - days * 86400;
    long long year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, &year, &month, &day);
    line.number(year, 4);
    line.text("-");
    line.number(month, 2);
    line.text("-");
    line.number(day, 2);
    line.text(" ");
    line.number(second / 3600, 2);
    line.text(":");
    line.number(second % 3600 / 60, 2);
    line.text(":");
    line.number(second % 60, 2);
    line.text(" +0000 [FATAL] terminated by signal ");
    line.number(signal);
    line.text(" (");
    line.text(signalName(signal));
    line.text(")\n");
    if (line.length == size && size > 0)
        buffer[size - 1] = '\n';
    return line.length;
}

QList<int> QVCrashLogInstall()
{
    QList<int> taken;
    bool stackReady = false;
    for (int signal : kFatalSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0)
            continue;
        const bool standard = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
        if (!standard)
            continue;   // ours already, or someone else's (a sanitizer's): left as it is
        if (!stackReady) {
            ensureAlternateStack();
            stackReady = true;
        }
        struct sigaction handler {};
        handler.sa_handler = onFatalSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_ONSTACK;
        if (::sigaction(signal, &handler, nullptr) == 0)
            taken.append(signal);
    }
    return taken;
}

void QVCrashLogSetFile(int fd)
{
    const int current = s_fd.load(std::memory_order_acquire);
    if (fd < 0) {
        s_fd.store(-1, std::memory_order_release);
        if (current >= 0)
            ::close(current);
        return;
    }
    // The next file takes the same descriptor number at once (dup3 swaps it atomically), so a
    // handler never writes to a number that is closed, or reused by something else, meanwhile.
    if (current >= 0 && ::dup3(fd, current, O_CLOEXEC) >= 0)
        return;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    s_fd.store(copy, std::memory_order_release);
    if (current >= 0)
        ::close(current);
}
