/*
 * Chooses who plays a note's bytes: the installed maker if there is one, else QtMultimedia; empty
 * bytes reach neither and give null.
 */
#include "QVAudioPlayer.h"

namespace {
QVAudioPlayer::Maker &installedMaker()
{
    static QVAudioPlayer::Maker maker;
    return maker;
}
} // namespace

std::unique_ptr<QVAudioPlayer> QVAudioPlayer::make(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    if (const Maker &maker = installedMaker())
        return maker(bytes);
    return makeMultimediaPlayer(bytes);
}

void QVAudioPlayer::install(Maker maker)
{
    installedMaker() = std::move(maker);
}
