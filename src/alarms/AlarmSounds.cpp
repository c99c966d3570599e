/*
 * Finds and makes alarm sounds. fileFor picks a channel's sound from the site record's audio
 * settings by alarm kind. resolve turns a bare file name into a path under a sound folder.
 * ownSoundWave builds a fallback chime in memory, and ownSoundFile writes it once into the data
 * folder.
 */
#include "AlarmSounds.h"

#include "AlarmKinds.h"
#include "SiteRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace AlarmSounds {

QString fileFor(const SiteRecord &record, int channel, int kind)
{
    const SiteRecord::AlarmAudioSettings &a = record.AlarmAudio;
    // The channel is checked against the size of the meter-critical enable list; an out-of-range
    // channel, negative included, gets an empty name.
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
    // A name containing either separator is taken as a path, and an empty name is returned
    // unchanged; only bare names are looked up.
    if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file.isEmpty())
        return file;
    const QString direct = soundFolder + QLatin1Char('/') + file;
    if (QFileInfo::exists(direct))
        return direct;
    // The first file of that name found anywhere below the folder, in the iterator's order, is
    // used; when there is none, the bare name comes back as given.
    QDirIterator it(soundFolder, {file}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : file;
}

QByteArray ownSoundWave()
{
    constexpr int rate = 22050;
    // 0.6 s at 22050 Hz is 13230 samples of 2 bytes each, so 26460 bytes of PCM.
    constexpr int samples = rate * 6 / 10;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        // Two partials of a struck bell, fading out; the second strike a fifth above.
        const double first = std::sin(2 * std::numbers::pi * 880 * t) * std::exp(-6 * t);
        // The second tone is silent for the first 0.15 s, then starts with its own decay measured
        // from that moment.
        const double second = t < 0.15 ? 0 : std::sin(2 * std::numbers::pi * 1320 * (t - 0.15)) * std::exp(-6 * (t - 0.15));
        // Each partial stays within ±1, so their halved sum times 12000 stays within ±12000,
        // inside the range of qint16.
        const auto value = qint16(std::lround(12000 * (first + second) / 2));
        qToLittleEndian(value, pcm.data() + 2 * i);
    }
    QByteArray wave;
    // v is overwritten with its little-endian form before its bytes are appended, because WAV
    // header fields are little-endian.
    auto put32 = [&wave](quint32 v) { wave.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 4); };
    auto put16 = [&wave](quint16 v) { wave.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 2); };
    wave.append("RIFF");
    // The 36 covers "WAVE", the 24-byte fmt chunk and the 8-byte data header that follow this
    // field.
    put32(quint32(36 + pcm.size()));
    wave.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    // Byte rate is 22050 samples × 2 bytes = 44100; the two fields after it are 2 bytes per frame
    // and 16 bits per sample.
    put32(rate * 2);
    put16(2);
    put16(16);
    wave.append("data");
    put32(quint32(pcm.size()));
    return wave + pcm;
}

QString ownSoundFile(const QString &dataDirectory)
{
    const QString folder = QDir(dataDirectory).filePath(QStringLiteral("sounds"));
    const QString path = folder + QStringLiteral("/ding.wav");
    // An existing file is used as it is, without checking its contents.
    if (QFileInfo::exists(path))
        return path;
    QSaveFile file(path);
    const QByteArray wave = ownSoundWave();
    // QSaveFile writes to a temporary file that commit puts in place, so a failed write leaves no
    // partial ding.wav; any failing step answers empty.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(wave) != wave.size() || !file.commit())
        return QString();
    return path;
}

} // namespace AlarmSounds
