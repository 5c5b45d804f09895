// Starting at login on an XDG desktop, in the test's own XDG folders: the autostart entry, the
// program's scheme handler entry made the default by xdg-mime, and the user default.
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "QVLog.h"
#include "QVLoginItemDesktop.h"
#include "QVUserDefaults.h"

#include <QProcess>
#include <QSettings>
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
