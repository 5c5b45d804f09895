// QVAudioPlayer over QtMultimedia: a QMediaPlayer reading the bytes from a QBuffer, played through
// a QAudioOutput on the default output device.

#include "QVAudioPlayer.h"
#include "QVLog.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>
#include <QUrl>

namespace {

class MultimediaAudioPlayer final : public QVAudioPlayer
{
public:
    explicit MultimediaAudioPlayer(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        m_buffer.setData(m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_player.setAudioOutput(&m_output);
        connect(&m_player, &QMediaPlayer::durationChanged, this, [this] { Q_EMIT durationChanged(); });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia && !m_failed) {
                m_player.stop();
                m_player.setPosition(0);
                Q_EMIT finished(true);
            } else if (status == QMediaPlayer::InvalidMedia) {
                fail(QStringLiteral("invalid media"));
            }
        });
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &text) { fail(text); });
        // The name only has to be there: the gstreamer backend ignores a device given without one
        // (it builds no pipeline, so neither the length nor an error ever arrives). The bytes'
        // own header tells their kind, so the name carries no file type.
        m_player.setSourceDevice(&m_buffer, QUrl(QStringLiteral("audio-note")));
    }
    ~MultimediaAudioPlayer() override
    {
        disconnect(&m_player, nullptr, this, nullptr);
        m_player.stop();
        m_player.setSourceDevice(nullptr);
    }

    void play() override
    {
        if (!m_failed)
            m_player.play();
    }
    void pause() override
    {
        if (isPlaying())
            m_player.pause();
    }
    void stop() override
    {
        if (isPlaying())
            m_player.stop();
    }
    bool isPlaying() const override { return !m_failed && m_player.playbackState() == QMediaPlayer::PlayingState; }
    double durationTime() const override { return m_failed ? 0 : m_player.duration() / 1000.0; }
    double currentTime() const override { return m_failed ? 0 : m_player.position() / 1000.0; }
    void setCurrentTime(double seconds) override
    {
        if (!m_failed)
            m_player.setPosition(qint64(seconds * 1000));
    }
    bool hasFailed() const override { return m_failed; }

private:
    void fail(const QString &text)
    {
        if (m_failed)
            return;
        const bool wasPlaying = isPlaying();
        m_failed = true;
        QVLogError(QStringLiteral("Audio note cannot be played: ") + text);
        Q_EMIT failed();
        if (wasPlaying)
            Q_EMIT finished(false);
    }

    QByteArray m_bytes;
    QBuffer m_buffer;
    QAudioOutput m_output;
    QMediaPlayer m_player;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<QVAudioPlayer> QVAudioPlayer::makeMultimediaPlayer(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    return std::make_unique<MultimediaAudioPlayer>(bytes);
}
