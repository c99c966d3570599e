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

// The sound a channel's alarm of this kind plays; empty when its sound is switched off or the
// kind has none.
QString fileFor(const SiteRecord &record, int channel, int kind);

// A bare file name is looked for in the system's sound folder (and the folders below it); a path
// is taken as it is.
QString resolve(const QString &file, const QString &soundFolder = SystemSoundFolder);

} // namespace AlarmSounds
