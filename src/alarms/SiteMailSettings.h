#pragma once

#include "OutgoingMail.h"
#include "SiteSMTPInfo.h"

// How a site's mail goes out, in the form the mailer takes it.
class SiteMailSettings
{
public:
    explicit SiteMailSettings(const SiteSMTPInfo &smtp) : m_smtp(smtp) {}

    // A message of the site's: its server, sender, login (user and password in their stored
    // Base64 forms, when the server wants one), TLS mode and the way out; the caller adds the
    // recipients, subject and body.
    OutgoingMail mail(OutgoingMail::Purpose purpose) const;
    // The site's TLS mode and login; the system's certificate store alone is trusted.
    MailSecurity security() const;

private:
    const SiteSMTPInfo &m_smtp;
};
