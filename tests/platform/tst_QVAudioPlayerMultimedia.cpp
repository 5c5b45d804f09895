// The QtMultimedia player on a short WAV written by the test: its length, playing to the end (and
// from the start again), seeking, and bytes that are no sound.

#include "QuorvaTest.h"

#include "QVAudioPlayer.h"

#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {

// A mono 16-bit PCM WAV of `milliseconds` of a quiet tone at 8 kHz.
QByteArray wav(int milliseconds)
{
    const quint32 rate = 8000;
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    const quint32 dataSize = samples * 2;
    QByteArray bytes;
    auto put32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); bytes.append(b, 4); };
    auto put16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); bytes.append(b, 2); };
    bytes.append("RIFF");
    put32(36 + dataSize);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1);          // PCM
    put16(1);          // mono
    put32(rate);
    put32(rate * 2);   // bytes a second
    put16(2);          // bytes a frame
    put16(16);         // bits a sample
    bytes.append("data");
    put32(dataSize);
    for (quint32 i = 0; i < samples; ++i)
        put16(quint16(qint16((i % 16 < 8) ? 800 : -800)));
    return bytes;
}

} // namespace

class TestAudioPlayerMultimedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noBytesNoPlayer()
    {
        QVERIFY(!QVAudioPlayer::make(QByteArray()));
        QVERIFY(!QVAudioPlayer::makeMultimediaPlayer(QByteArray()));
    }

    void lengthAndEnd()
    {
        auto player = QVAudioPlayer::makeMultimediaPlayer(wav(400));
        QVERIFY(player);
        QSignalSpy failed(player.get(), &QVAudioPlayer::failed);
        QSignalSpy finished(player.get(), &QVAudioPlayer::finished);
        QTRY_VERIFY_WITH_TIMEOUT(player->durationTime() > 0, 10000);
        QVERIFY2(qAbs(player->durationTime() - 0.4) < 0.05, qPrintable(QString::number(player->durationTime())));
        QVERIFY(!player->isPlaying());
        player->play();
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 10000);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!player->isPlaying());
        QCOMPARE(player->currentTime(), 0.0);
        QVERIFY(failed.isEmpty());
        // And once more from the start.
        player->play();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 2);
    }

    void pauseAndSeek()
    {
        auto player = QVAudioPlayer::makeMultimediaPlayer(wav(2000));
        QTRY_VERIFY_WITH_TIMEOUT(player->durationTime() > 0, 10000);
        // Pause and stop act only while playing.
        player->pause();
        player->stop();
        QVERIFY(!player->isPlaying());
        player->setCurrentTime(1.5);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->currentTime() - 1.5) < 0.05, 10000);
        QVERIFY(!player->hasFailed());
    }

    void bytesThatAreNoSound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArrayLiteral("this is not a sound at all, only some words of text");
        QTest::newRow("a cut header") << wav(400).left(20);
    }
    void bytesThatAreNoSound()
    {
        QFETCH(QByteArray, bytes);
        auto player = QVAudioPlayer::makeMultimediaPlayer(bytes);
        QVERIFY(player);
        QSignalSpy failed(player.get(), &QVAudioPlayer::failed);
        QVERIFY(failed.wait(10000));
        QVERIFY(player->hasFailed());
        QCOMPARE(player->durationTime(), 0.0);
        player->play();
        QVERIFY(!player->isPlaying());
        QCOMPARE(failed.size(), 1);
    }
};

QUORVA_TEST_MAIN(TestAudioPlayerMultimedia)
#include "tst_QVAudioPlayerMultimedia.moc"
