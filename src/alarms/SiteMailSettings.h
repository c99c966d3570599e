#pragma once

#include "OutgoingMail.h"
#include "SiteSMTPInfo.h"

// How a site's mail goes out, in the form the mailer takes it.
class SiteMailSettings
{
public:
    explicit SiteMailSettings(const SiteSMTPInfo &smtp) : m_smtp(smtp) {}

    QString server() const { return m_smtp.SMTPServer; }
    quint16 port() const { return m_smtp.SMTPPort; }
    QString senderName() const { return m_smtp.SendersName; }
    QString senderEmail() const { return m_smtp.SendersEmail; }
    bool viaLocalMailSystem() const { return m_smtp.UseOutlook; }
    // user + ":" + password in their stored Base64 forms when the server wants a login, else empty.
    QString authentication() const;
    // The site's TLS mode and login; the system's certificate store alone is trusted.
    MailSecurity security() const;

private:
    const SiteSMTPInfo &m_smtp;
};
