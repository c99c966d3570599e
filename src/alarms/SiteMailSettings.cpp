#include "SiteMailSettings.h"

QString SiteMailSettings::authentication() const
{
    return m_smtp.ReqAuth ? m_smtp.AuthUN + QLatin1Char(':') + m_smtp.AuthPW : QString();
}

MailSecurity SiteMailSettings::security() const
{
    MailSecurity security;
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
    security.login.tokenFile = m_smtp.OAuthTokenFile;
    security.login.tokenCommand = m_smtp.OAuthTokenCommand;
    security.login.withoutTls = m_smtp.AuthWithoutTls;
    return security;
}
