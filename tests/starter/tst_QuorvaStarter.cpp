// The login-item starter as a program: it hands exactly "quorva://launch" to xdg-open and exits,
// with no display and no GUI, whether or not xdg-open is there.
#include "QuorvaTest.h"

#include <QProcess>
#include <QProcessEnvironment>

class TestQuorvaStarter : public QObject
{
    Q_OBJECT
private:
    // The build's starter, beside the build's test folder.
    static QString starterPath()
    {
        return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("QuorvaStarter"));
    }
    QString m_bin;
    QString m_out;

    // The starter with only `bin` on PATH and no display of any kind; its exit code.
    int runStarter(const QStringList &arguments)
    {
        QProcess starter;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), m_bin);
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        environment.insert(QStringLiteral("FAKE_XDG_OPEN_OUT"), m_out);
        starter.setProcessEnvironment(environment);
        starter.start(starterPath(), arguments);
        if (!starter.waitForFinished(30000) || starter.exitStatus() != QProcess::NormalExit)
            return -1;
        return starter.exitCode();
    }

private Q_SLOTS:
    void init()
    {
        m_bin = QuorvaTest::homeDirectory() + QStringLiteral("/bin");
        m_out = QuorvaTest::homeDirectory() + QStringLiteral("/xdg-open-arguments");
        QVERIFY(QDir().mkpath(m_bin));
    }
    void cleanup()
    {
        QDir(m_bin).removeRecursively();
        QFile::remove(m_out);
    }

    void handsTheLaunchLinkToXdgOpen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("as the desktop starts it") << QStringList();
        QTest::newRow("arguments are not passed on") << QStringList{QStringLiteral("--quick-add"), QStringLiteral("quorva://other")};
    }
    void handsTheLaunchLinkToXdgOpen()
    {
        QFETCH(QStringList, arguments);
        // A stand-in xdg-open that writes its arguments, one a line, in one step.
        QFile fake(m_bin + QStringLiteral("/xdg-open"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$FAKE_XDG_OPEN_OUT.part\" && /bin/mv \"$FAKE_XDG_OPEN_OUT.part\" \"$FAKE_XDG_OPEN_OUT\"\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        QCOMPARE(runStarter(arguments), 0);
        // xdg-open runs on its own after the starter has gone.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 30000);
        QFile out(m_out);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("quorva://launch\n"));
    }

    void withoutXdgOpenItStillExits()
    {
        QCOMPARE(runStarter({}), 0);
        QVERIFY(!QFile::exists(m_out));
    }

    // The run command builds the program for the user (scripts/build.sh, mode "program"): the
    // starter that the autostart entry runs, beside the program, is built with it. A stand-in
    // cmake records what the script asks for.
    void theRunCommandBuildsTheStarterWithTheProgram()
    {
        QFile fake(m_bin + QStringLiteral("/cmake"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nprintf '%s ' \"$@\" >> \"$FAKE_CMAKE_OUT\"\necho >> \"$FAKE_CMAKE_OUT\"\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcess build;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), m_bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("FAKE_CMAKE_OUT"), m_out);
        build.setProcessEnvironment(environment);
        build.start(QStringLiteral("bash"), {QuorvaTest::sourceDirectory() + QStringLiteral("/scripts/build.sh"),
                                             QStringLiteral("build-of-the-test"), QStringLiteral("Release"), QStringLiteral("program")});
        QVERIFY(build.waitForFinished(30000));
        QCOMPARE(build.exitCode(), 0);
        QFile out(m_out);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QStringList calls = QString::fromUtf8(out.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList builds = calls.filter(QStringLiteral("--build "));
        QCOMPARE(builds.size(), 1);
        const QStringList words = builds.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList targets;
        for (qsizetype i = 0; i + 1 < words.size(); ++i)
            if (words.at(i) == QLatin1String("--target"))
                targets << words.at(i + 1);
        for (const QString &target : {QStringLiteral("Quorva"), QStringLiteral("QuorvaStarter"), QStringLiteral("quorva-sync-service")})
            QVERIFY2(targets.contains(target), qPrintable(builds.first()));
    }
};

QUORVA_TEST_MAIN(TestQuorvaStarter)
#include "tst_QuorvaStarter.moc"
