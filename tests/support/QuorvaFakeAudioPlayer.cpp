/*
 * Players are built through the maker installed here and settle as decoded or failed only once the
 * event loop runs, so duration and failure are not known right after construction.
 */
#include "QuorvaFakeAudioPlayer.h"

#include <QTimer>

namespace QuorvaTest {

FakeAudioPlayer::FakeAudioPlayer(double duration, bool undecodable)
    : m_duration(duration)
{
    // Decoding runs later, as with a real player.
    QTimer::singleShot(0, this, [this, undecodable] {
        if (undecodable) {
            m_failed = true;
            Q_EMIT failed();
        } else {
            m_decoded = true;
            Q_EMIT durationChanged();
        }
    });
}

void FakeAudioPlayer::play()
{
    ++plays;
    // A failed player still counts the call but never starts playing.
    if (!m_failed)
        m_playing = true;
}

void FakeAudioPlayer::pause()
{
    ++pauses;
    m_playing = false;
}

void FakeAudioPlayer::stop()
{
    ++stops;
    m_playing = false;
    m_position = 0;
}

void FakeAudioPlayer::reachEnd()
{
    // State is reset before the signal, so slots already see a stopped, rewound player.
    m_playing = false;
    m_position = 0;
    Q_EMIT finished(true);
}

FakeAudioPlayers::FakeAudioPlayers(double duration)
{
    QVAudioPlayer::install([this, duration](const QByteArray &bytes) {
        auto player = std::make_unique<FakeAudioPlayer>(duration, bytes.startsWith("bad"));
        m_last = player.get();
        ++made;
        return std::unique_ptr<QVAudioPlayer>(std::move(player));
    });
}

FakeAudioPlayers::~FakeAudioPlayers()
{
    // The installed maker captures this object and must not outlive it.
    QVAudioPlayer::install(nullptr);
}

} // namespace QuorvaTest
