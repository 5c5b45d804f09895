// The audio note bar through a fake player: its time texts, what Play, Pause, the slider and the
// end of playback show, one progress timer at a time, Delete while playing, and notes that cannot
// be played.

#include "QuorvaFakeAudioPlayer.h"
#include "QuorvaTest.h"

#include "QVAudioPlayerBar.h"
#include "QVSlider.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using QuorvaTest::FakeAudioPlayer;
using QuorvaTest::FakeAudioPlayers;

namespace {

// Notes the player's state at the moment of the call, because by the time the test looks, the
// player is stopped whichever of the two came first: the stop or the call.
class DeleteRecorder : public QVAudioPlayerBarDelegate
{
public:
    void audioPlayerBarDeleteBtnDidClicked(QVAudioPlayerBar *bar, QAbstractButton *button) override
    {
        calls.append(bar);
        playingWhenTold = bar->audioPlayer() && bar->audioPlayer()->isPlaying();
        buttonName = button->objectName();
    }
    QList<QVAudioPlayerBar *> calls;
    // Starts as true so that a delegate that is never told cannot pass for one told after the
    // stop.
    bool playingWhenTold = true;
    QString buttonName;
};

// Makes an audio object holding just the given bytes; passing an empty array gives a note without
// sound data.
AudioPtr note(const QByteArray &bytes = QByteArrayLiteral("sound"))
{
    auto audio = std::make_shared<Audio>();
    audio->setAudioData(bytes);
    return audio;
}

// Which of the bar's views show: play, pause, total, elapsed, slider, remaining.
QString shown(const QVAudioPlayerBar &bar)
{
    QStringList names;
    const QList<QPair<QWidget *, const char *>> views = {
        {bar.playButton(), "play"},       {bar.pauseButton(), "pause"},        {bar.totalTimeLabel(), "total"},
        {bar.currentTimeLabel(), "elapsed"}, {reinterpret_cast<QWidget *>(bar.progressSlider()), "slider"},
        {bar.leftTimeLabel(), "remaining"}};
    // isHidden() reads the view's own flag, so this also works before the bar is shown, when
    // isVisible() is false for every child. The names come out in the order of the list above,
    // which the expected strings have to follow.
    for (const auto &[view, name] : views)
        if (!view->isHidden())
            names.append(QLatin1String(name));
    return names.join(QLatin1Char(' '));
}

// The bar's picture, in QUORVA_SHELL_PNG_DIR when set.
bool grabToPng(QWidget *widget, const QString &name)
{
    QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
    if (folder.isEmpty())
        folder = QuorvaTest::homeDirectory();
    // save() does not create missing folders, so without this a fresh folder name would make the
    // grab fail.
    QDir().mkpath(folder);
    return widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Counts active timers anywhere below the bar. A stopped timer that still exists is left out, so
// tests that care about leftover timers also count the QTimer children themselves.
int runningTimers(const QVAudioPlayerBar &bar)
{
    int count = 0;
    for (QTimer *timer : bar.findChildren<QTimer *>())
        count += timer->isActive() ? 1 : 0;
    return count;
}

} // namespace

class TestAudioPlayerBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeTexts_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<QString>("remaining");
        // Total and elapsed drop the fraction, while the remaining time is the whole seconds left
        // plus one: 125.7 gives 125 s, or 2´ 05, but 126 s, or 2:06, still to go.
        QTest::newRow("start of 125.7 s") << 125.7 << 0.0 << "2´ 05" << "0:00" << "-2:06";
        // 125.7 - 61.5 leaves 64.2 s, shown as 65 s, or 1:05.
        QTest::newRow("61.5 s into it") << 125.7 << 61.5 << "2´ 05" << "1:01" << "-1:05";
        QTest::newRow("last fraction") << 125.7 << 125.5 << "2´ 05" << "2:05" << "-0:01";
        // Minutes are not carried into hours: 3725 s is 62 minutes and 5 seconds. The 125.1 s left
        // become 126 s, or 2:06.
        QTest::newRow("an hour and more") << 3725.0 << 3599.9 << "62´ 05" << "59:59" << "-2:06";
        // With nothing left the text is still one second, which tells adding one apart from
        // rounding up: rounding up 0 would give 0:00.
        QTest::newRow("nothing known") << 0.0 << 0.0 << "0´ 00" << "0:00" << "-0:01";
    }
    void timeTexts()
    {
        QFETCH(double, duration);
        QFETCH(double, current);
        QFETCH(QString, total);
        QFETCH(QString, elapsed);
        QFETCH(QString, remaining);
        QCOMPARE(QVAudioPlayerBar::totalTimeText(duration), total);
        QCOMPARE(QVAudioPlayerBar::elapsedTimeText(current), elapsed);
        QCOMPARE(QVAudioPlayerBar::leftTimeText(duration, current), remaining);
    }

    // The bar's labels, once the length arrives, at the start and after a seek by the slider.
    void labelsFollowThePlayer()
    {
        // Declared before the bar, so it is destroyed after it and is there for as long as the bar
        // can use a player.
        FakeAudioPlayers players(125.7);
        QVAudioPlayerBar bar;
        bar.resize(514, 30);
        bar.setAudio(note());
        QCOMPARE(bar.totalTimeLabel()->text(), QStringLiteral("0´ 00"));
        // The length arrives later.
        QTRY_COMPARE(bar.totalTimeLabel()->text(), QStringLiteral("2´ 05"));
        // The slider counts in milliseconds, so 125.7 s becomes 125700 and fractions of a second
        // survive in an integer range.
        QCOMPARE(bar.progressSlider()->maximum(), 125700);
        QCOMPARE(shown(bar), QStringLiteral("play total"));
        bar.play();
        QCOMPARE(shown(bar), QStringLiteral("pause elapsed slider remaining"));
        QCOMPARE(bar.leftTimeLabel()->text(), QStringLiteral("-2:06"));
        QCOMPARE(bar.currentTimeLabel()->text(), QStringLiteral("0:00"));
        // A drag on the slider to 61.5 s seeks there.
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVSlider *slider = bar.progressSlider();
        // The knob's centre travels over the width less one knob, starting half a knob in. 61.5 of
        // 125.7 s is about 0.489 of that way.
        const int x = QVSlider::KnobSize / 2 + int(std::lround(61.5 / 125.7 * (slider->width() - QVSlider::KnobSize)));
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x, 10));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, 10));
        // The press lands on a whole pixel, and on a slider 356 wide one pixel is worth over a
        // third of a second, so the time can only be near 61.5.
        QVERIFY(qAbs(players.last()->currentTime() - 61.5) < 0.3);
        QCOMPARE(bar.currentTimeLabel()->text(), QStringLiteral("1:01"));
        // The timer's refresh reads the player.
        players.last()->advanceTo(70.2);
        QTRY_COMPARE(bar.currentTimeLabel()->text(), QStringLiteral("1:10"));
        QCOMPARE(bar.progressSlider()->value(), 70200);
        QVERIFY(grabToPng(&bar, QStringLiteral("audio-bar-playing")));
    }

    void theEndRewindsAndHidesTheSlider()
    {
        FakeAudioPlayers players(10);
        QVAudioPlayerBar bar;
        bar.setAudio(note());
        // The maximum is set when the length arrives, so this wait has to come before the slider's
        // value can reach 9900.
        QTRY_COMPARE(bar.progressSlider()->maximum(), 10000);
        bar.play();
        players.last()->advanceTo(9.9);
        // Called directly instead of waiting for the progress timer, so the value is up to date
        // before the end is simulated.
        bar.updateCurrentTime();
        QCOMPARE(bar.progressSlider()->value(), 9900);
        players.last()->reachEnd();
        QCOMPARE(shown(bar), QStringLiteral("play total"));
        QCOMPARE(bar.progressSlider()->value(), 0);
        QCOMPARE(runningTimers(bar), 0);
        // A second Play starts from the beginning.
        bar.play();
        QCOMPARE(bar.currentTimeLabel()->text(), QStringLiteral("0:00"));
        QVERIFY(players.last()->isPlaying());
    }

    void pauseThenPlayKeepsOneTimer()
    {
        FakeAudioPlayers players(30);
        QVAudioPlayerBar bar;
        bar.setAudio(note());
        bar.play();
        QCOMPARE(runningTimers(bar), 1);
        QCOMPARE(bar.updateTimer()->interval(), 100);
        // A position other than zero, so that the check after the second Play can tell resuming
        // from starting over.
        players.last()->advanceTo(12.3);
        bar.pause();
        QVERIFY(!players.last()->isPlaying());
        QCOMPARE(shown(bar), QStringLiteral("play elapsed slider remaining"));
        // The timer runs on while paused.
        QCOMPARE(runningTimers(bar), 1);
        bar.play();
        QCOMPARE(runningTimers(bar), 1);
        QCOMPARE(bar.findChildren<QTimer *>().size(), 1);
        QCOMPARE(players.last()->currentTime(), 12.3);
        // One start from the first Play and one from resuming.
        QCOMPARE(players.last()->plays, 2);
        // Play while already playing must reuse the timer; a second one would refresh the bar
        // twice as often.
        bar.play();
        QCOMPARE(bar.findChildren<QTimer *>().size(), 1);
    }

    void deleteWhilePlayingStopsAndTellsOnce()
    {
        FakeAudioPlayers players(30);
        QVAudioPlayerBar bar;
        DeleteRecorder recorder;
        bar.setBarDelegate(&recorder);
        bar.setAudio(note());
        bar.play();
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::mouseClick(bar.deleteButton(), Qt::LeftButton);
        QCOMPARE(recorder.calls, QList<QVAudioPlayerBar *>({&bar}));
        // The player has to be stopped before the delegate hears of the click, since the delegate
        // may get rid of the note.
        QVERIFY(!recorder.playingWhenTold);
        QCOMPARE(recorder.buttonName, QStringLiteral("deleteBtn"));
        QCOMPARE(players.last()->stops, 1);
        QCOMPARE(runningTimers(bar), 0);
        // Idle: nothing to stop, the delegate is told again.
        bar.deleteNote();
        QCOMPARE(players.last()->stops, 1);
        QCOMPARE(recorder.calls.size(), 2);
    }

    // Bytes that cannot be decoded, or none: 0´ 00, and Play does nothing.
    void aNoteThatCannotBePlayed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("undecodable") << QByteArrayLiteral("bad bytes");
        QTest::newRow("no bytes") << QByteArray();
    }
    void aNoteThatCannotBePlayed()
    {
        QFETCH(QByteArray, bytes);
        // A playable note would show this length as 0´ 42, as in
        // aFailureWhilePlayingReturnsToIdle(), so 0´ 00 below cannot come from the fake's own
        // length.
        FakeAudioPlayers players(42);
        QVAudioPlayerBar bar;
        bar.setAudio(note(bytes));
        // The length arrives through the event loop, so pending events are run first; otherwise 0´
        // 00 would merely mean that nothing had arrived yet.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(bar.totalTimeLabel()->text(), QStringLiteral("0´ 00"));
        QCOMPARE(bar.progressSlider()->maximum(), 0);
        bar.play();
        QCOMPARE(shown(bar), QStringLiteral("play total"));
        QCOMPARE(runningTimers(bar), 0);
        // There may be no player at all, for instance for a note without bytes, and then there is
        // nothing to ask.
        if (players.last())
            QVERIFY(!players.last()->isPlaying());
    }

    // Breaking off while playing returns to idle.
    void aFailureWhilePlayingReturnsToIdle()
    {
        FakeAudioPlayers players(42);
        QVAudioPlayerBar bar;
        bar.setAudio(note());
        QTRY_COMPARE(bar.totalTimeLabel()->text(), QStringLiteral("0´ 42"));
        bar.play();
        FakeAudioPlayer *player = players.last();
        // For a player living in this thread the call runs at once, so the bar has handled the
        // failure by the next line.
        QMetaObject::invokeMethod(player, [player] { Q_EMIT player->failed(); });
        QCOMPARE(shown(bar), QStringLiteral("play total"));
        QCOMPARE(runningTimers(bar), 0);
    }

    // A new note stops the old one's timer and shows the new one idle.
    void aNewNoteReplacesThePlayer()
    {
        FakeAudioPlayers players(42);
        QVAudioPlayerBar bar;
        bar.setAudio(note());
        bar.play();
        bar.setAudio(note(QByteArrayLiteral("other")));
        // One player for each note: the second note gets a new player instead of reusing the
        // first.
        QCOMPARE(players.made, 2);
        QCOMPARE(runningTimers(bar), 0);
        QCOMPARE(shown(bar), QStringLiteral("play total"));
    }

    void layoutByTheBarsHeight()
    {
        QVAudioPlayerBar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.resize(514, 40);
        // The button and the total label are centred in the height: (40 - 24) / 2 = 8 here and (40
        // - 16) / 2 = 12 for the label.
        QCOMPARE(bar.playButton()->geometry(), QRect(2, 8, 24, 24));
        QCOMPARE(bar.totalTimeLabel()->geometry(), QRect(38, 12, 40, 16));
        // The slider and the delete button are not centred but have offsets of their own; centring
        // the slider would give a y of 9 or 10, not 5.
        QCOMPARE(bar.progressSlider()->geometry(), QRect(74, 5, 356, 21));
        QCOMPARE(bar.deleteButton()->geometry().topLeft(), QPoint(490, 3));
    }

    // The played part of the track is one even colour from its start to the knob, at any length:
    // its rounded ends stay a few pixels wide instead of stretching with it.
    void playedPartIsEvenAtAnyLength_data()
    {
        QTest::addColumn<int>("permille");
        QTest::newRow("a tenth") << 100;
        QTest::newRow("half") << 500;
        QTest::newRow("nearly all") << 950;
    }
    void playedPartIsEvenAtAnyLength()
    {
        QFETCH(int, permille);
        QVSlider slider;
        slider.resize(356, 21);
        slider.setRange(0, 1000);
        slider.setValue(permille);
        const QImage picture = slider.grab().toImage();
        // The reference colour is taken a little way in, past the rounded start, on the middle row
        // where the track runs.
        const QColor played = picture.pixelColor(12, picture.height() / 2);
        const int end = slider.knobRect().x() - 4;
        // Guards against an empty pass: with the knob too far left the loop below would compare
        // few pixels or none.
        QVERIFY(end > 20);
        // The scan starts after the rounded start and stops 4 pixels before the knob, so neither
        // the ends nor the knob's edge count. The three channel differences together must stay
        // under 6, which allows for rounding but not for a gradient.
        for (int x = 8; x < end; ++x) {
            const QColor colour = picture.pixelColor(x, picture.height() / 2);
            QVERIFY2(qAbs(colour.red() - played.red()) + qAbs(colour.green() - played.green())
                             + qAbs(colour.blue() - played.blue()) < 6,
                     qPrintable(QStringLiteral("x %1: %2 against %3").arg(x).arg(colour.name(), played.name())));
        }
    }
};

QUORVA_TEST_MAIN(TestAudioPlayerBar)
#include "tst_QVAudioPlayerBar_widgets.moc"
