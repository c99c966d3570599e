#pragma once

#include <QString>

struct SiteRecord;

// Plays one sound file without waiting for it to end; false when it could not be played (no
// sound device, a file the player cannot read).
class AlarmSoundPlayer
{
public:
    virtual ~AlarmSoundPlayer() = default;
    virtual bool play(const QString &path) = 0;
};

namespace AlarmSounds {

inline const QString SystemSoundFolder = QStringLiteral("/usr/share/sounds");

// The program's own alarm sound, made by the program so that an alarm is heard on a machine that
// has no sound theme: a short two-tone chime as 16-bit mono WAV.
QByteArray ownSoundWave();
// Where the program keeps its own sound: <data folder>/sounds/ding.wav, written when missing.
// Empty when it could not be written.
QString ownSoundFile(const QString &dataDirectory);

// The sound a channel's alarm of this kind plays; empty when its sound is switched off or the
// kind has none.
QString fileFor(const SiteRecord &record, int channel, int kind);

// A bare file name is looked for in the system's sound folder (and the folders below it); a path
// is taken as it is.
QString resolve(const QString &file, const QString &soundFolder = SystemSoundFolder);

} // namespace AlarmSounds
