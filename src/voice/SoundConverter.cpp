/*
 * Converts a word's audio files into one raw sound by running sox. Each file gets a volume factor,
 * which is either the fixed one given or 0.9 times what "stat -v" measures. Each file is then
 * converted on its own to a WAV part in a temporary folder, and the parts are joined into one
 * headerless raw file whose bytes are returned. run() starts every sox process, waits for it in a
 * local event loop under a time-out, and reports whether it ended normally, with its exit code and
 * error output. The first failure ends the conversion with an error naming the file.
 */
#include "SoundConverter.h"

#include "modWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

SoundConverter::SoundConverter(std::function<void(const QString &)> log) : m_log(std::move(log)) {}

QString SoundConverter::soxProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("sox"));
}

SoundConverter::Run SoundConverter::run(const QString &program, const QStringList &arguments) const
{
    // The process object lives only for this call, so the wait below must finish before it is
    // destroyed.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Standard input is the null device, so sox never waits for input that will not come.
    process.setStandardInputFile(QProcess::nullDevice());
    Run result;
    QTimer timeout;
    timeout.setSingleShot(true);
    // Once the single-shot timer fires it kills the process, and the kill is then seen as a crash
    // rather than a normal end.
    QObject::connect(&timeout, &QTimer::timeout, &process, &QProcess::kill);
    process.start();
    // A process that started ends with finished, also when the time-out kills it; one that
    // could not start says so, at once or from the event loop.
    if (process.error() != QProcess::FailedToStart) {
        modWait::Loop loop;
        loop.quitOn(&process, &QProcess::finished);
        QObject::connect(&process, &QProcess::errorOccurred, &process, [&loop](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                loop.quit();
        });
        // The time-out starts only after both quit paths are connected, so an early end or failure
        // cannot be missed.
        timeout.start(RunTimeoutMs);
        loop.exec();
    }
    // This is true only for a normal exit with no recorded error, so a process killed by the
    // time-out or one that failed to start counts as not finished.
    result.finished = process.error() == QProcess::UnknownError && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return result;
}

std::optional<double> SoundConverter::measureVolume(const QString &program, const QString &file) const
{
    // "stat -v" writes the factor alone on standard error, after any warnings.
    const Run r = run(program, {file, QStringLiteral("-n"), QStringLiteral("stat"), QStringLiteral("-v")});
    if (!r.finished || r.exitCode != 0)
        return std::nullopt;
    // Splitting on runs of CR and LF and dropping empty lines makes the last line the factor. For
    // example, "WARN clip\n2.345\n" gives the lines "WARN clip" and "2.345", so the factor is
    // 2.345.
    const QStringList lines = r.errorOutput.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    bool ok = false;
    const double factor = lines.isEmpty() ? 0 : lines.last().trimmed().toDouble(&ok);
    // The check !(factor > 0) also rejects NaN, so only a number in (0, 1e6] is accepted.
    if (!ok || !(factor > 0) || factor > 1e6)
        return std::nullopt;
    return factor;
}

SoundConverter::Result SoundConverter::convert(const QStringList &files, std::optional<double> fixedFactor) const
{
    Result result;
    const QString sox = soxProgram();
    if (sox.isEmpty()) {
        result.error = QStringLiteral("Cannot convert %1: the audio converter sox was not found. Install sox to "
                                      "upload voice words.")
                           .arg(files.value(0));
        return result;
    }
    // QTemporaryDir removes the folder and every part in it when convert returns, whether it
    // succeeds or fails.
    QTemporaryDir work;
    if (!work.isValid()) {
        result.error = QStringLiteral("Cannot convert %1: no temporary folder (%2).").arg(files.value(0), work.errorString());
        return result;
    }
    QStringList parts;
    for (const QString &file : files) {
        // An absolute path never starts with "-", so sox cannot take a name for an option.
        const QString input = QFileInfo(file).absoluteFilePath();
        double factor = 1.0;
        if (fixedFactor) {
            factor = *fixedFactor;
        } else if (const auto measured = measureVolume(sox, input)) {
            // A measured 2.0 gives a factor of 1.8, which leaves room below the largest factor
            // that does not clip.
            factor = Headroom * *measured;
        } else {
            // Without a measurement the sound keeps its own volume: a factor of 0 would upload silence.
            m_log(QStringLiteral("The volume of %1 could not be measured; it is converted at factor 1.0.").arg(input));
        }
        // Parts are numbered by how many are already converted (part0.wav, part1.wav, ...), which
        // keeps them in the same order as the files.
        const QString part = work.filePath(QStringLiteral("part%1.wav").arg(parts.size()));
        // The -v factor applies to the input file. The -r, -e, -b and -c options after it set the
        // part's format: 8000 Hz, unsigned 8-bit, mono. The trailing "rate -v" effect does the
        // resampling.
        const Run r = run(sox, {QStringLiteral("-R"), QStringLiteral("-v"), QString::number(factor, 'g', 6), input,
                                QStringLiteral("-r"), QString::number(SampleRate), QStringLiteral("-e"),
                                QStringLiteral("unsigned-integer"), QStringLiteral("-b"), QStringLiteral("8"),
                                QStringLiteral("-c"), QStringLiteral("1"), part, QStringLiteral("rate"),
                                QStringLiteral("-v"), QString::number(SampleRate)});
        if (!r.finished || r.exitCode != 0) {
            result.error = QStringLiteral("The audio file %1 could not be converted: %2")
                               .arg(file, r.errorOutput.isEmpty() ? QStringLiteral("sox did not finish") : r.errorOutput);
            return result;
        }
        parts << part;
    }
    // An empty file list returns an empty raw sound with no error, and callers must treat that as
    // holding no samples.
    if (parts.isEmpty())
        return result;
    const QString raw = work.filePath(QStringLiteral("word.raw"));
    // With several inputs sox plays them one after another, and "-t raw" writes the samples
    // without a header.
    const Run r = run(sox, QStringList{QStringLiteral("-R")} + parts + QStringList{QStringLiteral("-t"), QStringLiteral("raw"), raw});
    QFile out(raw);
    // A raw file that cannot be opened is reported as a join failure too, even when sox's error
    // output is empty.
    if (!r.finished || r.exitCode != 0 || !out.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("The sounds %1 could not be joined: %2")
                           .arg(files.join(QStringLiteral(", ")), r.errorOutput);
        return result;
    }
    result.raw = out.readAll();
    return result;
}
