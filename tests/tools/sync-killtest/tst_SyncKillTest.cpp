#include "QuorvaTest.h"

#include <QProcess>
#include <QtTest>

// The kill test of the sync passes: a client that edits the same tasks again and again, killed
// anywhere in a pass and right after the service took its uploads, loses no acknowledged edit and
// ends up in agreement with the service, with nothing pending. Enough kill points that the kills
// right after an upload meet an edit made after the lost answer (the tool is run by hand with
// 200 or more).
class TestSyncKillTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedClientLosesNothing_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::newRow("seed 11") << "11";
    }

    void killedClientLosesNothing()
    {
#ifndef QUORVA_SYNC_KILLTEST
        QSKIP("built without the tools");
#else
        QFETCH(QString, seed);
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(QUORVA_SYNC_KILLTEST), {QStringLiteral("--kill-points"), QStringLiteral("24"),
                                                          QStringLiteral("--seed"), seed});
        QVERIFY(tool.waitForFinished(240000));
        const QByteArray output = tool.readAll();
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, output.right(2000).constData());
        QVERIFY2(output.contains("lost: 0, diverged: 0, pending: 0"), output.right(2000).constData());
#endif
    }
};

QUORVA_TEST_MAIN(TestSyncKillTest)
#include "tst_SyncKillTest.moc"
