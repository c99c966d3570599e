#pragma once

#include <QObject>

class LogPrinter;
class Program;
class SMTPMailer;
class Site;
class SoftwareLog;

// Gives every site of the sites window its software log, delivered through the program's mailer
// and printer.
class SoftwareLogs : public QObject
{
    Q_OBJECT
public:
    SoftwareLogs(Program &program, SMTPMailer *mailer, LogPrinter *printer, QObject *parent = nullptr);

    // The site's log, made on first call; it lives as long as the site.
    SoftwareLog &attachSite(Site &site);
    static SoftwareLog *of(const Site &site);

private:
    Program &m_program;
    SMTPMailer *m_mailer;
    LogPrinter *m_printer;
};
