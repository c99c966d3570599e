#pragma once

#include "SimProcess.h"
#include "VoiceTransfer.h"

#include <QByteArray>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

// Sounds made by the real sox, and what the simulated unit holds in its voice memory.
namespace VoiceFixtures {

// Runs sox to its end; its standard error, or nullopt when it failed.
inline std::optional<QString> sox(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("sox"), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardError());
}

// A WAV file in the unit's own format whose samples are exactly `samples`.
inline bool wavOf(const QString &path, const QByteArray &samples)
{
    const QString raw = path + QStringLiteral(".raw");
    QFile f(raw);
    if (!f.open(QIODevice::WriteOnly) || f.write(samples) != samples.size())
        return false;
    f.close();
    const bool made = sox({"-t", "raw", "-r", "8000", "-e", "unsigned-integer", "-b", "8", "-c", "1", raw, path}).has_value();
    QFile::remove(raw);
    return made;
}

// Samples that run through every byte value, 0 and 255 included.
inline QByteArray ramp(int count)
{
    QByteArray s(count, '\0');
    for (int i = 0; i < count; ++i)
        s[i] = char(i * 7 % 256);
    return s;
}

// What the unit stores for a sound: sample bytes one lower (0 stays 0) and 255 after the end.
inline QByteArray stored(const QByteArray &samples)
{
    QByteArray out = samples;
    for (char &b : out)
        b = b == 0 ? b : char(quint8(b) - 1);
    return out;
}

inline QMap<int, QByteArray> voicePages(SimProcess &sim)
{
    QMap<int, QByteArray> pages;
    const QJsonObject v = sim.dump().value(QStringLiteral("voicePages")).toObject();
    for (auto it = v.begin(); it != v.end(); ++it)
        pages.insert(it.key().toInt(), QByteArray::fromHex(it.value().toString().toLatin1()));
    return pages;
}

// The bytes of `count` pages from `first` on, joined.
inline QByteArray joined(const QMap<int, QByteArray> &pages, int first, int count)
{
    QByteArray out;
    for (int p = first; p < first + count; ++p)
        out += pages.value(p);
    return out;
}

// Runs a transfer to its end and says how it ended.
template <class Start>
std::optional<VoiceTransfer::Outcome> runToEnd(VoiceTransfer &transfer, Start start, int timeoutMs = 120000)
{
    std::optional<VoiceTransfer::Outcome> outcome;
    const auto c = QObject::connect(&transfer, &VoiceTransfer::finished, [&](VoiceTransfer::Outcome o) { outcome = o; });
    if (start())
        (void)QTest::qWaitFor([&] { return outcome.has_value(); }, timeoutMs);
    QObject::disconnect(c);
    return outcome;
}

} // namespace VoiceFixtures
