/*
 * Turns a site's stored SMTP settings into an OutgoingMail with its sender, server, login and
 * MailSecurity filled in.
 */
#include "SiteMailSettings.h"

OutgoingMail SiteMailSettings::mail(OutgoingMail::Purpose purpose) const
{
    OutgoingMail mail;
    mail.purpose = purpose;
    mail.server = m_smtp.SMTPServer;
    mail.port = m_smtp.SMTPPort;
    mail.senderName = m_smtp.SendersName;
    mail.senderEmail = m_smtp.SendersEmail;
    // UseOutlook selects the local mail system; the server and port are copied whatever its value.
    mail.viaLocalMailSystem = m_smtp.UseOutlook;
    mail.security = security();
    // User and password are filled only when the site requires authentication, and they keep their
    // stored Base64 form.
    if (m_smtp.ReqAuth) {
        mail.authenticate = true;
        mail.user = m_smtp.AuthUN;
        mail.password = m_smtp.AuthPW;
    }
    return mail;
}

MailSecurity SiteMailSettings::security() const
{
    MailSecurity security;
    // Each site TLS mode maps one to one; a value outside the four cases leaves the default None.
    switch (m_smtp.SMTPTls) {
    case SiteSMTPInfo::Tls::None:
        security.tls = MailSecurity::Tls::None;
        break;
    case SiteSMTPInfo::Tls::StartTlsIfOffered:
        security.tls = MailSecurity::Tls::StartTlsIfOffered;
        break;
    case SiteSMTPInfo::Tls::StartTlsRequired:
        security.tls = MailSecurity::Tls::StartTlsRequired;
        break;
    case SiteSMTPInfo::Tls::Implicit:
        security.tls = MailSecurity::Tls::Implicit;
        break;
    }
    // caFile and the login mechanism keep their defaults, an empty path and Best.
    security.login.tokenFile = m_smtp.OAuthTokenFile;
    security.login.tokenCommand = m_smtp.OAuthTokenCommand;
    security.login.withoutTls = m_smtp.AuthWithoutTls;
    return security;
}
