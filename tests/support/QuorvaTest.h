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

} // namespace QuorvaTest

#define QUORVA_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char **argv)                                                                 \
    {                                                                                               \
        QuorvaTest::setUpProcess();                                                                 \
        QApplication app(argc, argv);                                                               \
        TestClass test;                                                                             \
        return QTest::qExec(&test, argc, argv);                                                     \
    }
