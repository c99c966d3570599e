#include "SiteMailSettings.h"

QString SiteMailSettings::authentication() const
{
    return m_smtp.ReqAuth ? m_smtp.AuthUN + QLatin1Char(':') + m_smtp.AuthPW : QString();
}
