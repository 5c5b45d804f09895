#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

// Plays one audio note from its bytes. Decoding runs in the background, so the length, the end
// of playback and errors arrive later, as signals: until durationChanged the duration is 0, and
// after failed() (bytes that cannot be decoded, or an error while playing, both logged) every
// query answers 0 and play does nothing. play starts or resumes; pause and stop act only while
// playing (stop rewinds). finished(true) comes when playback reaches the end, which rewinds.
// Made through make(), so that tests can put a fake in its place. Main thread only.
class QVAudioPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Seconds.
    virtual double durationTime() const = 0;
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    // Whether the bytes turned out undecodable or playback broke off.
    virtual bool hasFailed() const = 0;

    // The player of the bytes: the installed maker's, or one over QtMultimedia. Null for no bytes.
    using Maker = std::function<std::unique_ptr<QVAudioPlayer>(const QByteArray &bytes)>;
    static std::unique_ptr<QVAudioPlayer> make(const QByteArray &bytes);
    // Null puts the QtMultimedia player back.
    static void install(Maker maker);
    static std::unique_ptr<QVAudioPlayer> makeMultimediaPlayer(const QByteArray &bytes);

Q_SIGNALS:
    void durationChanged();
    // Playback reached its end (true) or broke off (false).
    void finished(bool successfully);
    void failed();
};
