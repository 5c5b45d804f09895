#include "QuorvaTest.h"

#include "QVLocalizedString.h"
#include "QVServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDate>
#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTime>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

namespace QuorvaTest {

namespace {

QString s_home;
pid_t s_child = 0;

void removeHome()
{
    if (!s_home.isEmpty())
        QDir(s_home).removeRecursively();
}

void forwardToChild(int signal)
{
    kill(s_child, signal);
}

// Whether a debugger follows this process: it would not follow the test into a child.
bool isTraced()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("TracerPid:");
    return at >= 0 && text.mid(at + 10, text.indexOf('\n', at) - at - 10).trimmed() != "0";
}

// The test runs in a child process. This process waits for it however it ends (a failed check,
// a crash, a sanitizer report, a signal), removes the temporary home and ends the same way.
[[noreturn]] void superviseChild(pid_t child)
{
    s_child = child;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, forwardToChild);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    removeHome();
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        std::signal(signal, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(signal);
        _exit(128 + signal);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

} // namespace

void setUpProcess()
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quorva-test-XXXXXX"));
    home.setAutoRemove(false);
    s_home = home.path();
    const QByteArray homePath = s_home.toUtf8();
    qputenv("HOME", homePath);
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    // Temporary files and folders of the test, the libraries and Qt's runtime folder go into
    // the home too, so removing it leaves nothing behind.
    qputenv("TMPDIR", homePath + "/tmp");
    for (const char *folder : {"/.local/share", "/.config", "/tmp"})
        QDir().mkpath(QString::fromUtf8(homePath + folder));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", homePath + "/run");
        QDir().mkdir(QString::fromUtf8(homePath + "/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    if (!isTraced()) {
        const pid_t child = fork();
        if (child > 0)
            superviseChild(child);
    }
    std::atexit(removeHome);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANGUAGE", "en_US");
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    QVLocalizedStringSetLanguage(QStringLiteral("en"));
    setLocalTimeZone("UTC");
    QVInstallServices();
}

QString homeDirectory()
{
    return s_home;
}

QString sourceDirectory()
{
    return QStringLiteral(QUORVA_SOURCE_DIR);
}

void setLocalTimeZone(const QByteArray &ianaId)
{
    qputenv("TZ", ianaId);
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(ianaId.constData())));
}

double localSeconds(int year, int month, int day, int hour, int minute, int second)
{
    const QDateTime dt(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    return double(dt.toMSecsSinceEpoch()) / 1000.0;
}

QStringList activatableBusServices()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return {QStringLiteral("(no session bus)")};
    const QDBusReply<QStringList> names = bus->activatableServiceNames();
    if (!names.isValid())
        return {QStringLiteral("(no answer: ") + names.error().message() + QLatin1Char(')')};
    QStringList services = names.value();
    services.removeAll(QStringLiteral("org.freedesktop.DBus"));
    services.sort();
    return services;
}

namespace {
// The names (as the kernel keeps them, 15 bytes at most) of this process's threads other than the
// calling one that Qt ends with the application or the test run: pooled threads, the test
// watchdog, and threads made for one function.
QStringList endingQtThreads()
{
    const QString self = QString::number(gettid());
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self)
            continue;
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;   // gone meanwhile
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (name == QLatin1String("Thread (pooled)") || name == QLatin1String("QtTest Watchdog")
            || name.startsWith(QLatin1String("QThreadCreateTh")))
            names << name;
    }
    return names;
}
} // namespace

void awaitEndingThreads()
{
    // The global pool goes with the application object; should it outlive it, its threads end here.
    if (QThreadPool *pool = QThreadPool::globalInstance())
        pool->waitForDone();
    QDeadlineTimer deadline(5000);
    QStringList left = endingQtThreads();
    while (!left.isEmpty() && !deadline.hasExpired()) {
        QThread::yieldCurrentThread();
        left = endingQtThreads();
    }
    if (!left.isEmpty())
        qWarning("threads still running at the end of the test: %s", qPrintable(left.join(QStringLiteral(", "))));
}


} // namespace QuorvaTest
