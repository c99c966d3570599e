#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

class Program;
class SMTPMailer;
class Site;

// Prints a delivered log on the default printer or into a PDF file.
class LogPrinter
{
public:
    virtual ~LogPrinter() = default;
    // `html`: the text is an HTML page and is printed as it shows. An empty `pdfFile` prints on
    // the default printer, any other writes that file. False, with the reason, when nothing was
    // printed.
    virtual bool print(const QString &text, bool html, const QString &title, const QString &pdfFile,
                       QString *error) = 0;
};

// A connected site's software data log: every interval one line of the site's readings appended
// to its log file, the file delivered (printed, e-mailed) on its schedule and archived after a
// delivery or at its size limit.
class SoftwareLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 60000;

    // Lives as long as its site (make it the site's child): a site freed under a wait takes it along.
    SoftwareLog(Program &program, Site &site, SMTPMailer *mailer, LogPrinter *printer);

    // A non-zero interval (minutes) runs the log while the site is connected, from a fresh count
    // when `restartLog`; 0 stops it.
    void SetLoggingParams(bool restartLog, int newInterval);
    // An entry now ("Log Now", a new alarm).
    void LogReadings();
    // One minute of the log timer.
    void tick();
    // Gives the log file its archive name: the archive's path, or empty when the log stays where
    // it is (the reason goes to the error log).
    QString DoArchive();
    // Where deliveries to a PDF file go.
    QString pdfFolder() const;

    bool timerActive() const { return tmrLogTMR.isActive(); }
    int interval() const { return m_interval; }
    int minuteCounter() const { return m_minutes; }
    const QDateTime &lastPrint() const { return m_lastPrint; }
    const QDateTime &lastEmail() const { return m_lastEmail; }
    // What the last print delivery came to ("03/01/24 11:00: saved as ...", "...: failed: ..."),
    // empty before the first.
    const QString &lastPrintResult() const { return m_lastPrintResult; }

signals:
    // An entry went into the log file.
    void entryWritten(const QString &path);
    void delivered(bool printed, bool emailed, const QString &archive);
    void printResultChanged(const QString &result);

private:
    void followConnection();
    // The log file, created with its Log Header when new; empty when there is none to write to.
    QString ensureLogFile();
    bool append(const QString &path, const QString &text);
    void checkDelivery(const QDateTime &now);
    // Prints the log text on the site's print target; the outcome is told in the message log.
    bool printLog(const QString &text, bool html, const QDateTime &now);
    // A new file in pdfFolder() for a delivery at `now`, or empty with `error` set.
    QString newPdfFile(const QDateTime &now, QString *error) const;
    void sendLogInEmail(const QString &text, const QString &extension);

    Program &m_program;
    Site &m_site;
    SMTPMailer *m_mailer;
    LogPrinter *m_printer;
    QTimer tmrLogTMR;
    int m_minutes = 0;
    int m_interval = 0;
    bool m_connected = false;
    QDateTime m_previousTick;
    QDateTime m_lastPrint;
    QDateTime m_lastEmail;
    QString m_lastPrintResult;
};
