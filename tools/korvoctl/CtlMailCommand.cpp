/*
 * Sends one mail message from the command line. parse() turns the `mail send` options into a
 * Request and checks how they combine. run() builds an OutgoingMail from it, reading the body and
 * the password from files. send() hands the mail to SMTPMailer and runs a local event loop until
 * messageDone, printing every Feedback signal as one line while it waits. Bad options return
 * ExitBadArguments; unreadable files, a mailer that will not start or a message the server did not
 * take return ExitRefused.
 */
#include "CtlMailCommand.h"

#include "Clock.h"
#include "KorvoCtl.h"
#include "SMTPMailer.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

// Larger than any log or alarm text the program mails.
constexpr qint64 MaxBodyFileSize = 16 * 1024 * 1024;

// Words accepted by --tls, each mapped to the mailer's mode; any other word is refused in parse().
const QHash<QString, MailSecurity::Tls> tlsModes = {
    {QStringLiteral("none"), MailSecurity::Tls::None},
    {QStringLiteral("starttls"), MailSecurity::Tls::StartTlsIfOffered},
    {QStringLiteral("starttls-required"), MailSecurity::Tls::StartTlsRequired},
    {QStringLiteral("implicit"), MailSecurity::Tls::Implicit},
};

// Words accepted by --auth-mech. Best has no word here: parse() treats it as no mechanism chosen.
const QHash<QString, MailLogin::Mechanism> mechanisms = {
    {QStringLiteral("plain"), MailLogin::Mechanism::Plain},
    {QStringLiteral("login"), MailLogin::Mechanism::Login},
    {QStringLiteral("xoauth2"), MailLogin::Mechanism::XOAuth2},
};

// Base64 of the UTF-8 bytes, returned as text; for example "ab" gives "YWI=".
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

CtlMailCommand::CtlMailCommand(const CtlArguments &arguments, QTextStream &out, QTextStream &err)
    : m_args(arguments), m_out(out), m_err(err)
{}

int CtlMailCommand::badArguments(const QString &why)
{
    return KorvoCtl::badArguments(m_err, why);
}

int CtlMailCommand::refuse(const QString &why)
{
    m_err << "korvoctl: " << why << "\n";
    return KorvoCtl::ExitRefused;
}

// Options are read in pairs, with i stepping by 2. The one switch steps i back by one, so the next
// word is read as an option. For example, in `send --login-without-tls --server s`, i=1 is the
// switch, --i makes it 0, and the loop's +2 reads --server at 2.
std::optional<CtlMailCommand::Request> CtlMailCommand::parse()
{
    const QStringList &args = m_args.args;
    if (args.value(0) != QLatin1String("send")) {
        badArguments(QStringLiteral("mail knows one command: mail send"));
        return std::nullopt;
    }
    Request r;
    // Each plain text option points at the field it fills; when an option is repeated, its last
    // value wins.
    const QHash<QString, QString *> texts = {
        {QStringLiteral("--server"), &r.server},
        {QStringLiteral("--from"), &r.from},
        {QStringLiteral("--from-name"), &r.fromName},
        {QStringLiteral("--to"), &r.to},
        {QStringLiteral("--subject"), &r.subject},
        {QStringLiteral("--body-file"), &r.bodyFile},
        {QStringLiteral("--auth-user"), &r.authUser},
        {QStringLiteral("--auth-password-file"), &r.authPasswordFile},
        {QStringLiteral("--ca-file"), &r.security.caFile},
        {QStringLiteral("--oauth-token-file"), &r.security.login.tokenFile},
        {QStringLiteral("--oauth-token-command"), &r.security.login.tokenCommand},
    };
    for (int i = 1; i < args.size(); i += 2) {
        const QString option = args.at(i);
        // These words are refused by name, so a password is never taken from the command line.
        if (option == QLatin1String("--auth-password") || option == QLatin1String("--password")) {
            badArguments(QStringLiteral("a password is never taken on the command line; give --auth-password-file"));
            return std::nullopt;
        }
        if (option == QLatin1String("--login-without-tls")) {
            r.security.login.withoutTls = true;
            --i; // a switch without a value
            continue;
        }
        // Checked before reading args.at(i + 1), so an option given as the last word cannot index
        // past the end.
        if (i + 1 >= args.size()) {
            badArguments(option + QStringLiteral(" needs a value"));
            return std::nullopt;
        }
        const QString value = args.at(i + 1);
        if (auto text = texts.constFind(option); text != texts.constEnd()) {
            **text = value;
        } else if (option == QLatin1String("--port")) {
            const auto port = CtlArguments::number(value);
            // The range keeps the value within quint16. A port of 0 stays the "not given" mark
            // tested below.
            if (!port || *port < 1 || *port > 65535) {
                badArguments(QStringLiteral("bad value for --port: ") + value);
                return std::nullopt;
            }
            r.port = quint16(*port);
        } else if (option == QLatin1String("--tls")) {
            if (!tlsModes.contains(value)) {
                badArguments(QStringLiteral("--tls is none, starttls, starttls-required or implicit"));
                return std::nullopt;
            }
            r.security.tls = tlsModes.value(value);
        } else if (option == QLatin1String("--auth-mech")) {
            if (!mechanisms.contains(value)) {
                badArguments(QStringLiteral("--auth-mech is plain, login or xoauth2"));
                return std::nullopt;
            }
            r.security.login.mechanism = mechanisms.value(value);
        } else {
            badArguments(QStringLiteral("unknown option ") + option);
            return std::nullopt;
        }
    }
    // Server, port, sender, recipients and subject must all be present.
    if (r.server.isEmpty() || r.port == 0 || r.from.isEmpty() || r.to.isEmpty() || r.subject.isEmpty()) {
        badArguments(QStringLiteral("mail send needs --server, --port, --from, --to and --subject"));
        return std::nullopt;
    }
    const MailLogin &login = r.security.login;
    if (!login.tokenFile.isEmpty() && !login.tokenCommand.isEmpty()) {
        badArguments(QStringLiteral("give --oauth-token-file or --oauth-token-command, not both"));
        return std::nullopt;
    }
    // A user and a secret come together: a user with no password file or token source, or a secret
    // with no user, makes the two sides equal and is refused.
    const bool secret = !r.authPasswordFile.isEmpty() || login.hasTokenSource();
    if (r.authUser.isEmpty() == secret) {
        badArguments(QStringLiteral("--auth-user goes with --auth-password-file, --oauth-token-file or "
                                    "--oauth-token-command"));
        return std::nullopt;
    }
    // A mechanism that is named must have its own kind of secret: xoauth2 a token source, plain
    // and login a password file. With Best, nothing more is checked here.
    const bool tokenMechanism = login.mechanism == MailLogin::Mechanism::XOAuth2;
    if (login.mechanism != MailLogin::Mechanism::Best
        && (tokenMechanism ? !login.hasTokenSource() : r.authPasswordFile.isEmpty())) {
        badArguments(tokenMechanism
                         ? QStringLiteral("--auth-mech xoauth2 needs --oauth-token-file or --oauth-token-command")
                         : QStringLiteral("--auth-mech plain and login need --auth-password-file"));
        return std::nullopt;
    }
    return r;
}

int CtlMailCommand::run()
{
    const auto request = parse();
    if (!request)
        return KorvoCtl::ExitBadArguments;

    OutgoingMail mail;
    mail.server = request->server;
    mail.port = request->port;
    mail.senderName = request->fromName;
    mail.senderEmail = request->from;
    mail.recipients = OutgoingMail::recipientList(request->to);
    mail.subject = request->subject;
    mail.security = request->security;
    if (!request->bodyFile.isEmpty()) {
        QFile file(request->bodyFile);
        if (!file.open(QIODevice::ReadOnly))
            return refuse(QStringLiteral("cannot read %1: %2").arg(request->bodyFile, file.errorString()));
        // The size is checked after opening and before readAll, so a huge file is never read into
        // memory.
        if (file.size() > MaxBodyFileSize)
            return refuse(QStringLiteral("%1 is too large for a message").arg(request->bodyFile));
        mail.body = QString::fromUtf8(file.readAll());
    }
    // The user is turned into Base64 here, the form the mailer receives a site's credentials in.
    if (!request->authUser.isEmpty()) {
        // Base64-encoded, as the program keeps a site's credentials and hands them over; without
        // a password file the access token stands in for the password.
        mail.authenticate = true;
        mail.user = base64(request->authUser);
    }
    // parse() already ensures that a password file comes with a user. Only the first line is used,
    // with CR and LF removed, and it is Base64-encoded like the user.
    if (!request->authUser.isEmpty() && !request->authPasswordFile.isEmpty()) {
        QFile file(request->authPasswordFile);
        if (!file.open(QIODevice::ReadOnly))
            return refuse(QStringLiteral("cannot read %1: %2").arg(request->authPasswordFile, file.errorString()));
        mail.password = base64(QString::fromUtf8(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
    }
    return send(mail);
}

// The mailer is driven by a local QEventLoop. Both connections use the loop as context, so they
// are dropped when send() returns.
int CtlMailCommand::send(const OutgoingMail &mail)
{
    SystemClock clock;
    SMTPMailer mailer(clock);
    QEventLoop loop;
    bool accepted = false;
    QObject::connect(&mailer, &SMTPMailer::Feedback, &loop,
                     [this](OutgoingMail::Purpose, const QString &message, qint16 code) {
                         QString text = message;
                         // Line breaks in the server's text become spaces, so each Feedback is
                         // exactly one output line. Qt::endl flushes, so a reading script sees it
                         // at once.
                         text.replace(QRegularExpression(QStringLiteral("\r?\n|\r")), QStringLiteral(" "));
                         m_out << "feedback code=" << code << " text=" << text << Qt::endl;
                     });
    // Only the success flag of messageDone is kept; the loop quits on the first messageDone.
    QObject::connect(&mailer, &SMTPMailer::messageDone, &loop, [&](OutgoingMail::Purpose, bool ok, bool) {
        accepted = ok;
        loop.quit();
    });
    // A false return ends at once with ExitRefused, without entering the loop.
    if (!mailer.DoSendMessage(mail))
        return KorvoCtl::ExitRefused;
    // There is no time-out here: the wait ends only when the mailer emits messageDone.
    loop.exec();
    return accepted ? KorvoCtl::ExitOk : KorvoCtl::ExitRefused;
}
