#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtTest>

// Shared set-up of every test program: a temporary HOME with its own XDG folders and temporary
// folder (so no test touches the user's files, settings or keyring, and removing the home at the
// end removes everything the test made), English texts, the en_US locale and a pinned time zone
// (UTC unless a test picks another).
namespace QuorvaTest {

// Prepares the process before the application object exists, and wires the services the lower
// floors call upward as main() does (QVInstallServices). Called by QUORVA_TEST_MAIN. The test then
// runs in a child process, while this one waits to remove the home however the test ends (unless a
// debugger follows the process: the home is then removed at a normal exit only).
void setUpProcess();
// The temporary home of this test process.
QString homeDirectory();
// The source folder of the project, for tests that read source files.
QString sourceDirectory();
// Switches the process's local time zone (TZ, the C library and ICU), e.g. "Europe/Berlin".
void setLocalTimeZone(const QByteArray &ianaId);
// A local date and time in the current local zone, as seconds since 1970.
double localSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The services the session bus would start when a call names them (its own name left out). A
// test's private bus (tests/session-bus.conf) has none: what answers on it, the test started.
QStringList activatableBusServices();
// Waits (at most 5 s) until the threads Qt ended with the application object and the test run (its
// thread pools' threads, the test watchdog, threads started for one job) have left the process.
// Qt's threads are detached: waiting for one returns when its function has returned, while the
// thread itself is still unwinding. The leak check at exit stops and reads every thread, and a
// thread half gone at that moment can end the check itself with a fatal error.
void awaitEndingThreads();

} // namespace QuorvaTest

#define QUORVA_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char **argv)                                                                 \
    {                                                                                               \
        QuorvaTest::setUpProcess();                                                                 \
        int status = 0;                                                                             \
        {                                                                                           \
            QApplication app(argc, argv);                                                           \
            TestClass test;                                                                         \
            status = QTest::qExec(&test, argc, argv);                                               \
        }                                                                                           \
        QuorvaTest::awaitEndingThreads();                                                           \
        return status;                                                                              \
    }
