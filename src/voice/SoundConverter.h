#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Turns a word's audio files into the unit's sound: 8000 samples a second, unsigned 8-bit, one
// channel, the files one after the other. The work is done by the sox program, run with argument
// lists in a private temporary folder that goes away with the conversion, so nothing is left in
// the program's folders and no file name is ever read by a shell or taken for an option.
class SoundConverter
{
public:
    static constexpr int SampleRate = 8000;
    // The measured factor is the largest that does not clip; a little below it leaves headroom
    // for the resampling filter.
    static constexpr double Headroom = 0.9;
    static constexpr int RunTimeoutMs = 120000;

    struct Result
    {
        QByteArray raw;
        // Why nothing was converted, naming the file; empty on success.
        QString error;
    };

    // log: where notes worth keeping go (a volume that could not be measured).
    explicit SoundConverter(std::function<void(const QString &)> log);

    // fixedFactor: the volume factor to apply instead of the measured one.
    Result convert(const QStringList &files, std::optional<double> fixedFactor = std::nullopt) const;

    // The sox program on PATH, or "" when there is none.
    static QString soxProgram();

private:
    struct Run
    {
        bool finished = false;
        int exitCode = -1;
        QString errorOutput;
    };
    Run run(const QString &program, const QStringList &arguments) const;
    std::optional<double> measureVolume(const QString &program, const QString &file) const;

    std::function<void(const QString &)> m_log;
};
