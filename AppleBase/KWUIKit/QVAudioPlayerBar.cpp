/*
 * Plays one audio note and keeps buttons, time labels and slider in step with the player. setAudio
 * builds a fresh QVAudioPlayer and connects its signals; from then on a timer polls the position
 * while the player's signals report length, end and failure. The views have two states, switched
 * by showIdle and play, and pause only swaps the two buttons. Position flows from player to slider
 * in updateCurrentTime and from slider to player in processSliderMoved, and isSliderDown keeps the
 * two from fighting. Player times are in seconds, slider values in milliseconds.
 */
#include "QVAudioPlayerBar.h"

#include "KWColor.h"
#include "KWFont.h"
#include "KWImage.h"
#include "QVSlider.h"
#include "QVStringFormat.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// A borderless button drawn with its image, and its alternate image while held down.
class ImageButton final : public QAbstractButton
{
public:
    ImageButton(const QString &image, const QString &alternate, QWidget *parent)
        : QAbstractButton(parent), m_image(image), m_alternate(alternate)
    {
        // Clicking a button leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The image is looked up at every paint, so it follows the pressed state and the pixel
        // ratio of the current screen.
        painter.drawPixmap(rect(), KWImage::imageNamed(isDown() ? m_alternate : m_image, devicePixelRatioF()));
    }

private:
    QString m_image;
    QString m_alternate;
};

QLabel *timeLabel(QWidget *parent, const QColor &color, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(KWFontWithSize(12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // With no blur and an offset of one pixel down, the shadow is a crisp light copy of the text
    // below it. The label takes ownership of the effect.
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(QColor(255, 255, 255, 153));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(0);
    label->setGraphicsEffect(shadow);
    return label;
}

qint64 wholeSeconds(double seconds)
{
    // The cast cuts towards zero, so 59.9 gives 59. NaN, infinite and negative lengths become 0,
    // which also keeps the cast within defined behaviour.
    return std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
}

} // namespace

QVAudioPlayerBar::QVAudioPlayerBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QVAudioPlayerBar"));
    resize(StripWidth + 10 + 24, 30);
    // Called directly because resizing a widget that is not yet shown defers its resize event, and
    // the other methods use the child views without checking them.
    layoutSubviews();
}

QVAudioPlayerBar::~QVAudioPlayerBar()
{
    stopTimer();
    // The player is destroyed after this body, while the bar is still a live receiver; a signal
    // sent then would reach slots of a half-destroyed bar.
    if (m_audioPlayer)
        disconnect(m_audioPlayer.get(), nullptr, this, nullptr);
}

void QVAudioPlayerBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void QVAudioPlayerBar::layoutSubviews()
{
    const int h = height();
    const int buttonY = (h - 24) / 2;
    const int labelY = (h - 16) / 2;
    // The children are created on the first call only; later calls just place them. At the usual
    // height of 30 the buttons start at y 3 and the labels at y 7.
    if (!m_bgView) {
        m_bgView = new QLabel(this);
        m_bgView->setObjectName(QStringLiteral("bgView"));
        m_bgView->setGeometry(0, 0, StripWidth, 30);
        m_bgView->setPixmap(KWImage::imageNamed(QStringLiteral("bar-audiobar"), devicePixelRatioF()));
        m_bgView->setScaledContents(true);

        m_playBtn = new ImageButton(QStringLiteral("btn-audiobar-play-ori"), QStringLiteral("btn-audiobar-play-clicked"), this);
        m_playBtn->setObjectName(QStringLiteral("playBtn"));
        connect(m_playBtn, &QAbstractButton::clicked, this, &QVAudioPlayerBar::play);
        m_pauseBtn = new ImageButton(QStringLiteral("btn-audiobar-pause-ori"), QStringLiteral("btn-audiobar-pause-clicked"), this);
        m_pauseBtn->setObjectName(QStringLiteral("pauseBtn"));
        connect(m_pauseBtn, &QAbstractButton::clicked, this, &QVAudioPlayerBar::pause);
        m_pauseBtn->hide();

        m_currentTime = timeLabel(this, KWColorFromRGB(0x585D63), "currentTime");
        m_currentTime->hide();
        m_totalTime = timeLabel(this, KWColorFromRGB(0x94999F), "totalTime");
        m_totalTime->setText(totalTimeText(0));

        m_progressSlider = new QVSlider(this);
        m_progressSlider->setObjectName(QStringLiteral("progressSlider"));
        m_progressSlider->setRange(0, 0);
        m_progressSlider->hide();
        // sliderMoved comes from the user's drag and not from setValue, so the timer's own updates
        // of the slider never seek the player.
        connect(m_progressSlider, &QAbstractSlider::sliderMoved, this, &QVAudioPlayerBar::processSliderMoved);

        m_leftTime = timeLabel(this, KWColorFromRGB(0x585D63), "leftTime");
        m_leftTime->setGeometry(436, labelY, 40, 16);
        m_leftTime->hide();

        m_deleteBtn = new ImageButton(QStringLiteral("btn-timeselection-delete-ori"),
                                      QStringLiteral("btn-timeselection-delete-sel"), this);
        m_deleteBtn->setObjectName(QStringLiteral("deleteBtn"));
        m_deleteBtn->setGeometry(StripWidth + 10, buttonY, 24, 24);
        connect(m_deleteBtn, &QAbstractButton::clicked, this, &QVAudioPlayerBar::deleteNote);
    }
    m_playBtn->setGeometry(2, buttonY, 24, 24);
    m_pauseBtn->setGeometry(2, buttonY, 24, 24);
    m_currentTime->setGeometry(38, labelY, 40, 16);
    // Both labels share one place, because the total shows only while idle and the elapsed time
    // only otherwise.
    m_totalTime->setGeometry(38, labelY, 40, 16);
    m_progressSlider->setGeometry(74, 5, 356, 21);
}

QString QVAudioPlayerBar::totalTimeText(double seconds)
{
    const qint64 d = wholeSeconds(seconds);
    // 75 seconds give 1´ 15.
    return QVStringWithFormat(QStringLiteral("%d´ %02d"), {d / 60, d % 60});
}

QString QVAudioPlayerBar::elapsedTimeText(double seconds)
{
    const qint64 c = wholeSeconds(seconds);
    return QVStringWithFormat(QStringLiteral("%d:%02d"), {c / 60, c % 60});
}

QString QVAudioPlayerBar::leftTimeText(double duration, double current)
{
    // The added second makes a started second count in full: with 90 s in all and 30.4 s played,
    // 60.6 is cut to 60 and reads -1:00, not -0:59.
    const qint64 r = wholeSeconds(duration - current + 1);
    return QVStringWithFormat(QStringLiteral("-%d:%02d"), {r / 60, r % 60});
}

void QVAudioPlayerBar::setAudio(const AudioPtr &audio)
{
    // The old timer and connections go before the player is replaced, so nothing from the previous
    // note can change the views of the new one.
    stopTimer();
    if (m_audioPlayer)
        disconnect(m_audioPlayer.get(), nullptr, this, nullptr);
    m_audio = audio;
    m_audioPlayer = audio ? QVAudioPlayer::make(audio->audioData()) : nullptr;
    if (m_audioPlayer) {
        connect(m_audioPlayer.get(), &QVAudioPlayer::durationChanged, this, &QVAudioPlayerBar::durationDidChange);
        connect(m_audioPlayer.get(), &QVAudioPlayer::finished, this, &QVAudioPlayerBar::playerDidFinish);
        // Once the player reports failure, canPlay turns false, the duration counts as 0 and the
        // total falls back to 0´ 00.
        connect(m_audioPlayer.get(), &QVAudioPlayer::failed, this, [this] {
            stopTimer();
            showIdle();
            durationDidChange();
        });
    }
    showIdle();
    updateCurrentTime();
    durationDidChange();
}

bool QVAudioPlayerBar::canPlay() const
{
    return m_audioPlayer && !m_audioPlayer->hasFailed();
}

void QVAudioPlayerBar::durationDidChange()
{
    const double duration = canPlay() ? m_audioPlayer->durationTime() : 0;
    m_progressSlider->setMinimum(0);
    // A length of 12.5 s gives a range of 0 to 12500. A negative length gives an empty range.
    m_progressSlider->setMaximum(int(std::lround(std::max(duration, 0.0) * 1000)));
    m_totalTime->setText(totalTimeText(duration));
    // While the handle is held, the time texts belong to processSliderMoved.
    if (!m_progressSlider->isSliderDown())
        updateCurrentTime();
}

void QVAudioPlayerBar::showIdle()
{
    m_playBtn->show();
    m_totalTime->show();
    m_pauseBtn->hide();
    m_currentTime->hide();
    m_progressSlider->hide();
    m_leftTime->hide();
    m_progressSlider->setValue(0);
}

void QVAudioPlayerBar::stopTimer()
{
    if (m_updateTimer) {
        m_updateTimer->stop();
        // Deleting the timer clears the QPointer, so stopping twice is harmless and updateTimer()
        // returns null while no timer runs.
        delete m_updateTimer;
    }
}

void QVAudioPlayerBar::play()
{
    // A note that cannot be played keeps the bar idle.
    if (!canPlay())
        return;
    stopTimer();
    m_updateTimer = new QTimer(this);
    m_updateTimer->setObjectName(QStringLiteral("updateTimer"));
    m_updateTimer->setInterval(ProgressInterval);
    connect(m_updateTimer, &QTimer::timeout, this, &QVAudioPlayerBar::updateCurrentTime);
    m_updateTimer->start();
    m_audioPlayer->play();
    m_playBtn->hide();
    m_totalTime->hide();
    m_pauseBtn->show();
    m_currentTime->show();
    m_progressSlider->show();
    m_leftTime->show();
    // Fills the labels at once instead of leaving old texts until the first tick.
    updateCurrentTime();
}

void QVAudioPlayerBar::pause()
{
    if (m_audioPlayer && m_audioPlayer->isPlaying())
        m_audioPlayer->pause();
    // The timer keeps running and the times and slider stay visible, so the position can still be
    // dragged while paused.
    m_playBtn->show();
    m_pauseBtn->hide();
}

void QVAudioPlayerBar::deleteNote()
{
    if (m_audioPlayer && m_audioPlayer->isPlaying())
        m_audioPlayer->stop();
    stopTimer();
    // The delegate is told last, with playback and timer already stopped, and the bar's members
    // are not read afterwards.
    if (QVAudioPlayerBarDelegate *delegate = m_barDelegate.get())
        delegate->audioPlayerBarDeleteBtnDidClicked(this, m_deleteBtn);
}

void QVAudioPlayerBar::updateCurrentTime()
{
    const double current = canPlay() ? m_audioPlayer->currentTime() : 0;
    const double duration = canPlay() ? m_audioPlayer->durationTime() : 0;
    m_leftTime->setText(leftTimeText(duration, current));
    m_currentTime->setText(elapsedTimeText(current));
    // Moving the slider under a held handle would pull it away from the user.
    if (!m_progressSlider->isSliderDown())
        m_progressSlider->setValue(int(std::lround(current * 1000)));
}

void QVAudioPlayerBar::processSliderMoved(int milliseconds)
{
    if (canPlay())
        m_audioPlayer->setCurrentTime(milliseconds / 1000.0);
    const double duration = canPlay() ? m_audioPlayer->durationTime() : 0;
    m_leftTime->setText(leftTimeText(duration, milliseconds / 1000.0));
    // The texts come from the handle's position, not the player's, so they follow the drag even if
    // the player reports its new position late. A value of 12500 reads 0:12.
    m_currentTime->setText(elapsedTimeText(milliseconds / 1000.0));
}

void QVAudioPlayerBar::playerDidFinish(bool)
{
    // The bar returns to idle whether or not playback ended successfully.
    stopTimer();
    showIdle();
}
