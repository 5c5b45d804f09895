#pragma once

#include "Audio.h"
#include "KWDelegatePointer.h"
#include "QVAudioPlayer.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QVAudioPlayerBar;
class QVSlider;

// Hears the audio bar's Delete button. Optional.
class QVAudioPlayerBarDelegate
{
public:
    virtual ~QVAudioPlayerBarDelegate() = default;
    virtual void audioPlayerBarDeleteBtnDidClicked(QVAudioPlayerBar *bar, QAbstractButton *button)
    {
        Q_UNUSED(bar); Q_UNUSED(button);
    }
};

// A one-line player for one audio note: a 480-pixel strip with Play and Pause, the total length
// while idle, and while playing or paused the elapsed time, a progress slider and the remaining
// time; Delete stands 10 pixels right of the strip. Laid out by hand, centred in the bar's height.
//
// Idle: Play and the total. Play starts the player and one 0.1 s progress timer (a second Play
// replaces it) and shows the playing views; Pause pauses, shows Play and leaves the rest. The end
// of playback returns to idle with the slider rewound. Dragging the slider seeks. Delete stops
// playback and tells the delegate; the bar changes nothing else. The length arrives from the
// player later: the total and the slider's range follow it. A note that cannot be decoded shows
// 0´ 00 and its buttons do nothing. A new note stops the timer and returns to idle. Main thread.
class QVAudioPlayerBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StripWidth = 480;
    static constexpr int ProgressInterval = 100;   // milliseconds

    explicit QVAudioPlayerBar(QWidget *parent = nullptr);
    ~QVAudioPlayerBar() override;

    void setAudio(const AudioPtr &audio);
    AudioPtr audio() const { return m_audio; }
    QVAudioPlayer *audioPlayer() const { return m_audioPlayer.get(); }
    // Not owned; a delegate that is a QObject is forgotten once destroyed.
    void setBarDelegate(QVAudioPlayerBarDelegate *delegate) { m_barDelegate.set(delegate); }

    // The button actions.
    void play();
    void pause();
    void deleteNote();
    // Refreshes the elapsed and remaining times and the slider from the player.
    void updateCurrentTime();

    // The texts: the total "m´ ss", the elapsed "m:ss", the remaining "-m:ss" (one second added
    // before cutting to whole seconds).
    static QString totalTimeText(double seconds);
    static QString elapsedTimeText(double seconds);
    static QString leftTimeText(double duration, double current);

    QAbstractButton *playButton() const { return m_playBtn; }
    QAbstractButton *pauseButton() const { return m_pauseBtn; }
    QAbstractButton *deleteButton() const { return m_deleteBtn; }
    QLabel *totalTimeLabel() const { return m_totalTime; }
    QLabel *currentTimeLabel() const { return m_currentTime; }
    QLabel *leftTimeLabel() const { return m_leftTime; }
    QVSlider *progressSlider() const { return m_progressSlider; }
    QTimer *updateTimer() const { return m_updateTimer; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutSubviews();
    void showIdle();
    void stopTimer();
    void durationDidChange();
    void playerDidFinish(bool successfully);
    void processSliderMoved(int milliseconds);
    bool canPlay() const;

    AudioPtr m_audio;
    std::unique_ptr<QVAudioPlayer> m_audioPlayer;
    QLabel *m_bgView = nullptr;
    QAbstractButton *m_playBtn = nullptr;
    QAbstractButton *m_pauseBtn = nullptr;
    QAbstractButton *m_deleteBtn = nullptr;
    QLabel *m_totalTime = nullptr;
    QLabel *m_currentTime = nullptr;
    QLabel *m_leftTime = nullptr;
    QVSlider *m_progressSlider = nullptr;
    QPointer<QTimer> m_updateTimer;
    KWDelegatePointer<QVAudioPlayerBarDelegate> m_barDelegate;
};
