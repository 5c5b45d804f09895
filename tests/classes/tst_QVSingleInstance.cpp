// One running program per user: the first claim listens, a second one hands over its arguments.

#include "QVSingleInstance.h"

#include "QuorvaTest.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <atomic>

class tst_QVSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartHandsOverItsArguments()
    {
        const QString key = QStringLiteral("quorva-test-%1").arg(QCoreApplication::applicationPid());
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        QSignalSpy activations(&running, &QVSingleInstance::activationRequested);

        QVSingleInstance second(key);
        QVERIFY(!second.claim());
        // The second start waits for the answer, so it talks from a thread of its own here.
        std::atomic<bool> delivered = false;
        QThread *sender = QThread::create([&] {
            QVSingleInstance client(key);
            delivered = client.sendToRunningInstance({QStringLiteral("quorva://launch")});
        });
        sender->start();
        QVERIFY(activations.wait(10000));
        QTRY_VERIFY(sender->isFinished());
        delete sender;
        QVERIFY(delivered);
        QCOMPARE(activations.first().first().toStringList(), QStringList{QStringLiteral("quorva://launch")});
    }

    void lockIsFreeAgainOnceTheRunningOneEnds()
    {
        const QString key = QStringLiteral("quorva-test-b-%1").arg(QCoreApplication::applicationPid());
        {
            QVSingleInstance first(key);
            QVERIFY(first.claim());
        }
        QVSingleInstance next(key);
        QVERIFY(next.claim());
        QVSingleInstance nobody(QStringLiteral("quorva-test-none-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(!nobody.sendToRunningInstance({}, 500));   // nobody listens
    }
};

QUORVA_TEST_MAIN(tst_QVSingleInstance)
#include "tst_QVSingleInstance.moc"
