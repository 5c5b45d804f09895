// Starting at login on an XDG desktop, in the test's own XDG folders: the autostart entry, the
// program's scheme handler entry made the default by xdg-mime, and the user default.
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "QVLog.h"
#include "QVLoginItemDesktop.h"
#include "QVUserDefaults.h"

#include <QProcess>
#include <QSettings>
#include <QVersionNumber>
#include <QSignalSpy>

namespace {
QString entryValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

// An executable stand-in at `path`.
bool makeProgram(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\nexit 0\n") > 0 && file.flush()
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The desktop entry as `cmake --install` puts it in place, from this build.
QString installedEntry()
{
    return fileText(QCoreApplication::applicationDirPath() + QStringLiteral("/../desktop/quorva.desktop"));
}

// What xdg-mime answers as the default handler of the scheme.
QString queriedHandler()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/quorva")});
    if (!query.waitForFinished(30000))
        return QStringLiteral("(no answer)");
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}
} // namespace

class TestQVLoginItemDesktop : public QObject
{
    Q_OBJECT
private:
    QString m_program;
    QString m_starter;
    QByteArray m_path;

    bool switchAndWait(QVLoginItemDesktop &item, bool enabled, bool *registered)
    {
        QSignalSpy finished(&item, &QVLoginItemDesktop::handlerRegistrationFinished);
        const bool ok = item.setEnabled(enabled);
        if (!finished.wait(30000) || finished.count() != 1)
            *registered = false;
        else
            *registered = finished.first().first().toBool();
        return ok;
    }

private Q_SLOTS:
    void initTestCase()
    {
        InitQuorvaLog();
        m_path = qgetenv("PATH");
        const QString bin = QuorvaTest::homeDirectory() + QStringLiteral("/opt/Quorva Apps/bin");
        QVERIFY(QDir().mkpath(bin));
        m_program = bin + QStringLiteral("/Quorva");
        m_starter = bin + QStringLiteral("/QuorvaStarter");
        QVERIFY(makeProgram(m_starter));
    }
    void cleanupTestCase() { UnInitQuorvaLog(); }
    void cleanup()
    {
        qputenv("PATH", m_path);
        QFile::remove(QVLoginItemDesktop(m_program, m_starter).autostartFilePath());
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart")).removeRecursively();
    }

    void onWritesTheEntryAndClaimsTheScheme()
    {
        QVLoginItemDesktop item(m_program, m_starter);
        QVERIFY(!item.isEnabled());
        QCOMPARE(item.autostartFilePath(), QuorvaTest::homeDirectory() + QStringLiteral("/.config/autostart/quorva-starter.desktop"));
        QCOMPARE(item.handlerFilePath(), QuorvaTest::homeDirectory() + QStringLiteral("/.local/share/applications/quorva.desktop"));

        bool registered = false;
        QVERIFY(switchAndWait(item, true, &registered));
        QVERIFY(registered);
        QVERIFY(item.isEnabled());
        // The starter by its absolute path, quoted for the space in it.
        QCOMPARE(entryValue(item.autostartFilePath(), QStringLiteral("Exec")), QLatin1Char('"') + m_starter + QLatin1Char('"'));
        QCOMPARE(entryValue(item.autostartFilePath(), QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entryValue(item.handlerFilePath(), QStringLiteral("Exec")), QLatin1Char('"') + m_program + QStringLiteral("\" %u"));
        QCOMPARE(entryValue(item.handlerFilePath(), QStringLiteral("MimeType")), QStringLiteral("x-scheme-handler/quorva;"));
        QCOMPARE(queriedHandler(), QStringLiteral("quorva.desktop"));
        QCOMPARE(QVUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("QuorvaStartAtLogin")).toInt(), 1);
        // Written for other processes to read.
        QSettings stored(QuorvaTest::homeDirectory() + QStringLiteral("/.config/Quorva/Quorva.conf"), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("QuorvaStartAtLogin")).toInt(), 1);
    }

    void offRemovesTheEntryAndStillClaimsTheScheme()
    {
        QVLoginItemDesktop item(m_program, m_starter);
        bool registered = false;
        QVERIFY(switchAndWait(item, true, &registered));
        QVERIFY(QFile::exists(item.autostartFilePath()));
        // Another program took the scheme meanwhile: switching off takes it back.
        QProcess other;
        other.start(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("other.desktop"), QStringLiteral("x-scheme-handler/quorva")});
        QVERIFY(other.waitForFinished(30000));
        QVERIFY(switchAndWait(item, false, &registered));
        QVERIFY(registered);
        QVERIFY(!item.isEnabled());
        QVERIFY(!QFile::exists(item.autostartFilePath()));
        QCOMPARE(queriedHandler(), QStringLiteral("quorva.desktop"));
        QCOMPARE(QVUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("QuorvaStartAtLogin")).toInt(), 0);
        // Off when off already is no failure.
        QVERIFY(switchAndWait(item, false, &registered));
    }

    // The program's entry is the installed one, every action included, with each Exec running the
    // program by its path.
    void theEntryIsTheInstalledOneRunningThisProgram()
    {
        const QString installed = installedEntry();
        QVERIFY(installed.contains(QStringLiteral("[Desktop Action add-selection]")));
        QVLoginItemDesktop item(m_program, m_starter);
        QFile::remove(item.handlerFilePath());
        bool registered = false;
        QVERIFY(switchAndWait(item, true, &registered));
        const QStringList written = fileText(item.handlerFilePath()).split(QLatin1Char('\n'));
        const QStringList expected = installed.split(QLatin1Char('\n'));
        QCOMPARE(written.size(), expected.size());
        int execs = 0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (expected.at(i).startsWith(QLatin1String("Exec=Quorva"))) {
                ++execs;
                QCOMPARE(written.at(i), QStringLiteral("Exec=\"") + m_program + QLatin1Char('"') + expected.at(i).mid(11));
            } else {
                QCOMPARE(written.at(i), expected.at(i));
            }
        }
        QCOMPARE(execs, 5);   // the program and its four actions
        QCOMPARE(entryValue(item.handlerFilePath(), QStringLiteral("Actions")),
                 QStringLiteral("show-main;quick-add;add-clipboard;add-selection;"));
    }

    // An entry of a newer Quorva stays as it is (the scheme is still claimed for it); any other
    // is replaced.
    void aNewerEntryStays_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("stays");
        const QVersionNumber ours = QVLoginItemDesktop::entryVersion(installedEntry());
        QVERIFY(!ours.isNull());
        QTest::newRow("newer") << QVersionNumber(ours.majorVersion() + 1).toString() << true;
        QTest::newRow("newer patch") << QVersionNumber(ours.majorVersion(), ours.minorVersion(), ours.microVersion() + 1).toString()
                                     << true;
        QTest::newRow("same") << ours.toString() << false;
        QTest::newRow("older") << QStringLiteral("3.9") << false;
        QTest::newRow("none, as older programs wrote it") << QString() << false;
    }
    void aNewerEntryStays()
    {
        QFETCH(QString, version);
        QFETCH(bool, stays);
        QVLoginItemDesktop item(m_program, m_starter);
        QString other = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorva\nExec=/elsewhere/Quorva %u\n"
                                       "MimeType=x-scheme-handler/quorva;\n");
        if (!version.isEmpty())
            other += QStringLiteral("X-Quorva-Version=") + version + QLatin1Char('\n');
        QVERIFY(QDir().mkpath(QFileInfo(item.handlerFilePath()).absolutePath()));
        QFile file(item.handlerFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(other.toUtf8());
        file.close();
        bool registered = false;
        QVERIFY(switchAndWait(item, false, &registered));
        QVERIFY(registered);
        QCOMPARE(queriedHandler(), QStringLiteral("quorva.desktop"));
        if (stays)
            QCOMPARE(fileText(item.handlerFilePath()), other);
        else
            QCOMPARE(entryValue(item.handlerFilePath(), QStringLiteral("Exec")), QLatin1Char('"') + m_program + QStringLiteral("\" %u"));
        QVERIFY(QFile::remove(item.handlerFilePath()));
    }

    // The autostart entry runs a starter that exists: the one beside the program, else the one on
    // the PATH; with none, no entry is written and switching on fails.
    void theEntryRunsAStarterThatExists_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("onPath");
        QTest::newRow("beside the program") << true << true;
        QTest::newRow("on the PATH only") << false << true;
        QTest::newRow("nowhere") << false << false;
    }
    void theEntryRunsAStarterThatExists()
    {
        QFETCH(bool, beside);
        QFETCH(bool, onPath);
        const QString installed = QuorvaTest::homeDirectory() + QStringLiteral("/installed-bin/QuorvaStarter");
        QVERIFY(makeProgram(installed));
        const QString empty = QuorvaTest::homeDirectory() + QStringLiteral("/empty-bin");
        QVERIFY(QDir().mkpath(empty));
        // Only the test's folder on the PATH, whatever the machine has installed (xdg-mime is not
        // needed here: its absence is only logged).
        qputenv("PATH", (onPath ? QFileInfo(installed).absolutePath() : empty).toLocal8Bit());
        const QString missing = QuorvaTest::homeDirectory() + QStringLiteral("/no-starter-here/QuorvaStarter");
        QVLoginItemDesktop item(m_program, beside ? m_starter : missing);
        bool registered = false;
        QCOMPARE(switchAndWait(item, true, &registered), beside || onPath);
        QCOMPARE(item.isEnabled(), beside || onPath);
        if (beside)
            QCOMPARE(entryValue(item.autostartFilePath(), QStringLiteral("Exec")), QLatin1Char('"') + m_starter + QLatin1Char('"'));
        else if (onPath)
            QCOMPARE(entryValue(item.autostartFilePath(), QStringLiteral("Exec")), installed);
    }

    void withoutXdgMimeTheFailureIsOnlyLogged()
    {
        const QString empty = QuorvaTest::homeDirectory() + QStringLiteral("/empty-bin");
        QVERIFY(QDir().mkpath(empty));
        qputenv("PATH", empty.toLocal8Bit());
        QuorvaTest::LogMark mark;
        QVLoginItemDesktop item(m_program, m_starter);
        bool registered = true;
        QVERIFY(switchAndWait(item, true, &registered));
        QVERIFY(!registered);
        QVERIFY(item.isEnabled());
        QVERIFY2(mark.newText().contains(QStringLiteral("xdg-mime cannot be run")), qPrintable(mark.newText()));
    }

    void anUnwritableAutostartFolderIsAFailure()
    {
        // A plain file where the folder should be: no one can write into it, root included.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVLoginItemDesktop item(m_program, m_starter);
        bool registered = false;
        QVERIFY(!switchAndWait(item, true, &registered));
        QVERIFY(!item.isEnabled());
        QVERIFY(QFile::remove(folder));
    }

    void execArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/Quorva") << QStringLiteral("/usr/bin/Quorva");
        QTest::newRow("space is quoted") << QStringLiteral("/a b/Quorva") << QStringLiteral("\"/a b/Quorva\"");
        QTest::newRow("dollar escaped twice") << QStringLiteral("/a$b") << QStringLiteral("\"/a\\\\$b\"");
        QTest::newRow("double quote") << QStringLiteral("/a\"b") << QStringLiteral("\"/a\\\\\"b\"");
        QTest::newRow("backslash") << QStringLiteral("/a\\b") << QStringLiteral("\"/a\\\\\\\\b\"");
        QTest::newRow("backquote") << QStringLiteral("/a`b") << QStringLiteral("\"/a\\\\`b\"");
        QTest::newRow("percent is no field code") << QStringLiteral("/100%u") << QStringLiteral("/100%%u");
        QTest::newRow("single quote is only quoted") << QStringLiteral("/a'b") << QStringLiteral("\"/a'b\"");
        QTest::newRow("line break stays inside the value") << QStringLiteral("/a\nb") << QStringLiteral("\"/a\\nb\"");
    }
    void execArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, value);
        QCOMPARE(QVLoginItemDesktop::execArgument(argument), value);
    }

    // What the desktop runs from the written entry is the starter itself, however odd its path:
    // GLib's launcher (as desktops start autostart entries) runs a stand-in that leaves a mark.
    // (A percent sign is written doubled, as entries require, but GLib looks the doubled name up
    // before expanding it, so such a path is left out here.)
    void theDesktopRunsTheStarterByItsPath()
    {
        const QString odd = QuorvaTest::homeDirectory() + QStringLiteral("/odd $dir \"x\" `y` \\z/QuorvaStarter");
        const QString mark = QuorvaTest::homeDirectory() + QStringLiteral("/started");
        QVERIFY(QDir().mkpath(QFileInfo(odd).absolutePath()));
        QFile starter(odd);
        QVERIFY(starter.open(QIODevice::WriteOnly));
        starter.write("#!/bin/sh\ntouch \"$HOME/started\"\n");
        starter.close();
        QVERIFY(starter.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVLoginItemDesktop item(m_program, odd);
        bool registered = false;
        QVERIFY(switchAndWait(item, true, &registered));
        QProcess gio;
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), item.autostartFilePath()});
        QVERIFY(gio.waitForFinished(30000));
        QCOMPARE(gio.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 30000);
        QVERIFY(QFile::remove(mark));
    }
};

QUORVA_TEST_MAIN(TestQVLoginItemDesktop)
#include "tst_QVLoginItemDesktop.moc"
