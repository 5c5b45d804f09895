#pragma once

#include "QVAudioPlayer.h"

#include <QPointer>

namespace QuorvaTest {

// A player whose clock the test moves: it "decodes" at once to the given duration (or, for bytes
// starting with "bad", fails once the event loop runs), counts its calls, and reaches the end
// when the test says so.
class FakeAudioPlayer final : public QVAudioPlayer
{
    Q_OBJECT
public:
    FakeAudioPlayer(double duration, bool undecodable);

    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    // Nothing is known of the note until it is decoded.
    double durationTime() const override { return m_failed || !m_decoded ? 0 : m_duration; }
    double currentTime() const override { return m_failed ? 0 : m_position; }
    void setCurrentTime(double seconds) override { m_position = seconds; }
    bool hasFailed() const override { return m_failed; }

    // The test's hands: move the clock, reach the end (rewinds), break off.
    void advanceTo(double seconds) { m_position = seconds; }
    void reachEnd();

    int plays = 0;
    int pauses = 0;
    int stops = 0;

private:
    double m_duration;
    bool m_decoded = false;
    double m_position = 0;
    bool m_playing = false;
    bool m_failed = false;
};

// Installs a maker of fake players for its life: every note gets `duration` seconds; the last
// player made is kept (not owned).
class FakeAudioPlayers
{
public:
    explicit FakeAudioPlayers(double duration);
    ~FakeAudioPlayers();
    FakeAudioPlayer *last() const { return m_last; }
    int made = 0;

private:
    QPointer<FakeAudioPlayer> m_last;
};

} // namespace QuorvaTest
