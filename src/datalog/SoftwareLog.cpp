/*
 * Writes a site's software-log entries on a timer while the site is connected, and delivers,
 * archives and prunes the log file. followConnection starts and stops the timer through
 * SetLoggingParams. Each tick counts crossed clock minutes into m_minutes and, once the interval
 * is reached, writes an entry through ensureLogFile and append; checkDelivery then prints or
 * e-mails the file when due and archives it. m_previousTick, m_lastPrint and m_lastEmail carry
 * from tick to tick the times that CheckDeliveryConditions needs.
 */
#include "SoftwareLog.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "LogArchive.h"
#include "LogDelivery.h"
#include "LogEntryText.h"
#include "LogTemplateSets.h"
#include "Program.h"
#include "SMTPMailer.h"
#include "Site.h"
#include "SiteData.h"
#include "SiteMailSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace {

QDateTime minuteOf(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()), t.timeZone());
}

bool endsInHtml(const QString &path)
{
    return path.endsWith(QLatin1String("html"), Qt::CaseInsensitive);
}

QString withExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    return QDir(info.path()).filePath(info.completeBaseName() + QLatin1Char('.') + extension);
}

} // namespace

SoftwareLog::SoftwareLog(Program &program, Site &site, SMTPMailer *mailer, LogPrinter *printer)
    : QObject(&site), m_program(program), m_site(site), m_mailer(mailer), m_printer(printer)
{
    tmrLogTMR.setInterval(TickMs);
    connect(&tmrLogTMR, &QTimer::timeout, this, &SoftwareLog::tick);
    connect(&site, &Site::statusChanged, this, &SoftwareLog::followConnection);
    connect(&site, &Site::logNowRequested, this, &SoftwareLog::LogReadings);
    // followConnection runs at once, so the timer matches the site's present state.
    followConnection();
}

void SoftwareLog::followConnection()
{
    const bool connected = m_site.IsConnected() && !m_site.stopped();
    // Only a change of state acts, so repeated status signals neither restart the count nor reset
    // the delivery times.
    if (connected == m_connected)
        return;
    m_connected = connected;
    if (!connected) {
        SetLoggingParams(false, 0);
        return;
    }
    const SiteLogs &logs = m_site.record().Logs;
    const QDateTime now = m_program.clock().now();
    // Delivery times start at connection, so an hourly print or e-mail waits a full period instead
    // of being due on the first tick.
    if (logs.SWAutoPrintOption != LogDelivery::Disabled)
        m_lastPrint = now;
    if (logs.SWAutoEmailOption != LogDelivery::Disabled)
        m_lastEmail = now;
    m_previousTick = now;
    SetLoggingParams(true, logs.SWLogInterval);
}

void SoftwareLog::SetLoggingParams(bool restartLog, int newInterval)
{
    // Zero or a negative interval stops logging and leaves m_minutes as it was.
    if (newInterval <= 0) {
        m_interval = 0;
        tmrLogTMR.stop();
        return;
    }
    if (restartLog)
        m_minutes = 0;
    m_interval = newInterval;
    if (m_connected)
        tmrLogTMR.start();
    else
        tmrLogTMR.stop();
}

void SoftwareLog::LogReadings()
{
    if (m_interval <= 0 || !m_connected)
        return;
    // Filling the count makes this tick write an entry at once; the tick also checks delivery and
    // moves m_previousTick.
    m_minutes = m_interval;
    tick();
}

void SoftwareLog::tick()
{
    if (m_site.stopped()) {
        tmrLogTMR.stop();
        return;
    }
    // A skipped tick leaves m_previousTick alone, so the next tick counts the minutes missed here.
    if (m_program.PopupMenuShowing)
        return;
    // An interval changed in the configuration applies from the next tick on.
    const int configured = m_site.record().Logs.SWLogInterval;
    if (configured != m_interval) {
        // The count is kept, so a shorter interval can write at the next tick; zero stops the
        // timer.
        SetLoggingParams(false, configured);
        if (configured <= 0)
            return;
    }
    const QDateTime now = m_program.clock().now();
    // Counted in crossed minutes of the clock, so a late timer still counts each minute.
    const qint64 crossed =
        m_previousTick.isValid() ? qMax<qint64>(1, minuteOf(m_previousTick).secsTo(minuteOf(now)) / 60) : 1;
    // Crossed minutes are at least 1, so previous 10:04:50 and now 10:07:10 cross 3, while two
    // ticks within one minute count 1. The count never passes the interval: interval 5, count 3
    // and 4 crossed give 5, and an entry is written.
    if (m_minutes < m_interval)
        m_minutes = int(qMin<qint64>(m_interval, m_minutes + crossed));
    if (m_minutes >= m_interval) {
        m_minutes = 0;
        SiteRecord &record = m_site.record();
        // A site without a file name gets one from its label, with ".ste" added, before logging.
        if (record.SiteFile.isEmpty())
            record.SiteFile = m_site.siteLabel() + QStringLiteral(".ste");
        // Writing the entry and checking delivery each run under their own guard; entryWritten is
        // sent only when the whole entry, with its line break, was written.
        ErrorTrap::guard(m_program, [&] {
            const QString path = ensureLogFile();
            if (!path.isEmpty() && append(path, LogEntryText(m_site, now).entry() + QStringLiteral("\r\n")))
                emit entryWritten(path);
        });
    }
    ErrorTrap::guard(m_program, [&] { checkDelivery(now); });
    // Moved only after checkDelivery, which reads the previous tick to find due daily, weekly and
    // monthly times.
    m_previousTick = now;
}

QString SoftwareLog::ensureLogFile()
{
    SiteLogs &logs = m_site.record().Logs;
    // Two passes: the first may point an HTML log at a .html name or delete an old .html file, and
    // the second then creates that file with its Log Header.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString path = logs.SWLogFile;
        const bool htmlTemplates = logs.SWLogFormat[SiteLogs::LogHeader].contains(QLatin1String("<html>"));
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            // A new HTML log takes its .html name from its first entry on, not from its second.
            if (!path.isEmpty() && htmlTemplates && !endsInHtml(path))
                path = withExtension(path, QStringLiteral("html"));
            QFile file(path);
            // No name, or a name that cannot be opened, falls back to "<label> Software Log.html"
            // in the data folder.
            if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append)) {
                path = m_program.dataDirectory() + LogArchive::safeFileNamePart(m_site.siteLabel()) +
                       QStringLiteral(" Software Log.html");
                file.setFileName(path);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
                    m_program.PrintMsg(m_site.siteLabel(), QStringLiteral("Unable to open ") + path);
                    return QString();
                }
            }
            // Opening in append mode creates the empty file; append below writes the Log Header
            // into it.
            file.close();
            logs.SWLogFile = path;
            // Only a site without any template gets the HTML set: a CSV or plain log has an empty
            // Log Header and must stay what it is.
            const bool noTemplates = std::all_of(logs.SWLogFormat.begin(), logs.SWLogFormat.end(),
                                                 [](const QString &t) { return t.isEmpty(); });
            if (noTemplates)
                logs.SWLogFormat = LogTemplateSets::builtIn(LogTemplateSets::HTML);
            // When the header cannot be written, the path comes back empty and the caller writes
            // no entry.
            if (!logs.SWLogFormat[SiteLogs::LogHeader].isEmpty()
                && !append(path, LogEntryText(m_site, m_program.clock().now()).logHeader() + QStringLiteral("\r\n")))
                return QString();
            return path;
        }
        if (!htmlTemplates || endsInHtml(path))
            return path;
        // An HTML log under another extension: it moves to .html.
        const QString html = withExtension(path, QStringLiteral("html"));
        // SWLogFile points at the .html name from here on, whatever the operator answers below.
        logs.SWLogFile = html;
        if (!QFileInfo::exists(html))
            continue; // begins with its Log Header
        const bool replace = m_program.dialogs().question(
            QStringLiteral("File extension does not match selected log template (HTML). Log file extension has been "
                           "changed to .html, however, such file already exists.  Press YES to delete existing .html "
                           "file or press NO to ignore, at which case, new log entries will be appended to existing "
                           ".html file."),
            m_site.siteLabel());
        if (!replace)
            return html;
        // YES deletes the file, so the next pass finds none and starts it afresh with its Log
        // Header.
        QFile::remove(html);
    }
    return logs.SWLogFile;
}

bool SoftwareLog::append(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_program.WriteErrorLog(QStringLiteral("Unable to append to %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // True only when every UTF-8 byte was written and flushed; a short write is not logged, unlike
    // a failed open.
    return file.write(bytes) == bytes.size() && file.flush();
}

void SoftwareLog::checkDelivery(const QDateTime &now)
{
    const SiteLogs &logs = m_site.record().Logs;
    const QString path = logs.SWLogFile;
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : 0;
    auto due = [&](int option, const std::array<quint8, 2> &details, const QDateTime &last) {
        return LogDelivery::CheckDeliveryConditions({option, details, last, m_previousTick, now, size, logs.SWSizeLimit});
    };
    const bool emailDue = due(logs.SWAutoEmailOption, logs.SWAutoEmailDetails, m_lastEmail);
    const bool printDue = due(logs.SWAutoPrintOption, logs.SWAutoPrintDetails, m_lastPrint);
    // Without a log file nothing is delivered or archived, even when an option is due.
    if (path.isEmpty() || !info.exists())
        return;
    if (!emailDue && !printDue) {
        // With nothing due, a log at or over the size limit is still archived: a limit of 500 and
        // 512000 bytes give 500 KB, so it is archived.
        if (size / 1024 >= logs.SWSizeLimit)
            emit delivered(false, false, DoArchive());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_program.WriteErrorLog(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString extension = info.suffix().toLower();
    bool printed = false;
    if (printDue) {
        printed = printLog(text, extension == QLatin1String("html"), now);
        // The time moves on even when printing failed, so a failure waits for the next due time.
        m_lastPrint = now;
    }
    if (emailDue) {
        sendLogInEmail(text, extension);
        m_lastEmail = now;
    }
    // Every delivery is followed by archiving; the second flag says that e-mail was due, and the
    // path is empty when archiving failed.
    emit delivered(printed, emailDue, DoArchive());
}

bool SoftwareLog::printLog(const QString &text, bool html, const QDateTime &now)
{
    const bool toPdf = m_site.record().Logs.SWAutoPrintTarget == SiteLogs::PdfFile;
    QString error;
    // A PDF target needs a free file name first; without one, error is set and nothing is printed.
    const QString pdfFile = toPdf ? newPdfFile(now, &error) : QString();
    bool printed = false;
    if (!m_printer)
        error = QStringLiteral("no printer");
    else if (!toPdf || !pdfFile.isEmpty())
        printed = m_printer->print(text, html, m_site.siteLabel(), pdfFile, &error);
    QString outcome;
    if (printed)
        outcome = toPdf ? QStringLiteral("Software log saved as ") + pdfFile : QStringLiteral("Software log printed");
    else
        outcome = (toPdf ? QStringLiteral("Saving the software log as PDF failed: ")
                         : QStringLiteral("Printing the software log failed: "))
            + error;
    // The outcome is always shown for the site; only failures go to the error log.
    m_program.PrintMsg(m_site.siteLabel(), outcome);
    if (!printed)
        m_program.WriteErrorLog(m_site.siteLabel() + QStringLiteral(": ") + outcome);
    m_lastPrintResult = now.toString(QStringLiteral("MM/dd/yy HH:mm")) + QStringLiteral(": ") + outcome;
    emit printResultChanged(m_lastPrintResult);
    return printed;
}

QString SoftwareLog::pdfFolder() const
{
    return m_program.dataDirectory() + QStringLiteral("printed logs/");
}

QString SoftwareLog::newPdfFile(const QDateTime &now, QString *error) const
{
    const QString folder = pdfFolder();
    // mkpath also makes missing parent folders and succeeds when the folder exists; error is
    // written without a null check, so the caller passes one.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("the folder %1 cannot be made").arg(folder);
        return QString();
    }
    const QString name = LogArchive::GetNextAvailFile(folder, LogDelivery::pdfFileName(m_site.siteLabel(), now));
    if (name.isEmpty()) {
        *error = QStringLiteral("no free file name in %1").arg(folder);
        return QString();
    }
    return folder + name;
}

void SoftwareLog::sendLogInEmail(const QString &text, const QString &extension)
{
    if (!m_mailer)
        return;
    const SiteLogs &logs = m_site.record().Logs;
    OutgoingMail mail = SiteMailSettings(m_site.record().SMTPInfo).mail(OutgoingMail::Purpose::Log);
    mail.recipients = OutgoingMail::recipientList(logs.SWAutoEmailEmailAddr);
    mail.subject = logs.SWAutoEmailSubject;
    mail.body = LogDelivery::emailBody(text, extension, logs.SWAutoEmailOption, logs.SWAutoEmailDetails,
                                       logs.SWSizeLimit);
    // The subtype follows the log's extension, so an HTML log goes out as HTML.
    mail.contentSubtype = extension == QLatin1String("html") ? QStringLiteral("html") : QStringLiteral("plain");
    mail.reportsProgress = true;
    m_mailer->DoSendMessage(mail);
}

QString SoftwareLog::DoArchive()
{
    const QString path = m_site.record().Logs.SWLogFile;
    const QDateTime now = m_program.clock().now();
    QString error;
    // The log is renamed, not copied, and SWLogFile still names the old path, so the next entry
    // makes a new file with its Log Header.
    const QString archived = LogArchive::archive(path, now, &error);
    if (archived.isEmpty()) {
        m_program.WriteErrorLog(error);
        return archived;
    }
    // Old archives are removed only after a successful archive, matched by the prefix that the
    // log's path gives.
    LogArchive::deleteOldArchives(path, m_site.record().Logs.SWDelOldLogsInterval, now);
    return archived;
}
