#include "AlarmSounds.h"

#include "AlarmKinds.h"
#include "SiteRecord.h"

#include <QDirIterator>
#include <QFileInfo>

namespace AlarmSounds {

QString fileFor(const SiteRecord &record, int channel, int kind)
{
    const SiteRecord::AlarmAudioSettings &a = record.AlarmAudio;
    if (channel < 0 || channel >= int(a.MtrCritAudioEnab.size()))
        return QString();
    const size_t c = size_t(channel);
    switch (kind) {
    case AlarmKinds::MeterLowCritical:
    case AlarmKinds::MeterHighCritical:
        return a.MtrCritAudioEnab[c] ? a.MtrCritAudioFile[c] : QString();
    case AlarmKinds::MeterLowWarning:
    case AlarmKinds::MeterHighWarning:
        return a.MtrWarnAudioEnab[c] ? a.MtrWarnAudioFile[c] : QString();
    case AlarmKinds::StatusCritical:
        return a.StatCritAudioEnab[c] ? a.StatCritAudioFile[c] : QString();
    case AlarmKinds::StatusWarning:
        return a.StatWarnAudioEnab[c] ? a.StatWarnAudioFile[c] : QString();
    default:
        return QString();
    }
}

QString resolve(const QString &file, const QString &soundFolder)
{
    if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file.isEmpty())
        return file;
    const QString direct = soundFolder + QLatin1Char('/') + file;
    if (QFileInfo::exists(direct))
        return direct;
    QDirIterator it(soundFolder, {file}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : file;
}

} // namespace AlarmSounds
