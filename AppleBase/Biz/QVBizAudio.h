#pragma once

#include "Audio.h"

// The audio-note rule service: saves new audio notes, writing the row and appending its create
// operation (item type audio) in one transaction. Main thread only.
class QVBizAudio
{
public:
    static QVBizAudio &sharedInstance();

    // Only a new note (no uuid) is stored: it gets a uuid and its dates; operation 1.
    bool saveAudio(const AudioPtr &audio);

private:
    QVBizAudio() = default;
};
