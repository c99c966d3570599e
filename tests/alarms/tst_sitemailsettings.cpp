/*
 * Checks how SiteMailSettings turns a site's SMTP record into what the mailer uses: each stored
 * TLS mode maps to the matching MailSecurity mode, numbers it does not know read as plain, and the
 * login fields pass through only when the site asks for authentication. Each test builds a
 * SiteSMTPInfo, wraps it and reads security() or mail() back.
 */
#include "SiteMailSettings.h"
#include "SiteSMTPInfo.h"
#include "TestRegistry.h"

#include <QTest>

// How a site's e-mail settings reach the mailer.
class SiteMailSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void security_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<int>("mailer");
        QTest::newRow("none") << int(SiteSMTPInfo::Tls::None) << int(MailSecurity::Tls::None);
        QTest::newRow("STARTTLS when offered") << int(SiteSMTPInfo::Tls::StartTlsIfOffered)
                                               << int(MailSecurity::Tls::StartTlsIfOffered);
        QTest::newRow("STARTTLS required") << int(SiteSMTPInfo::Tls::StartTlsRequired)
                                           << int(MailSecurity::Tls::StartTlsRequired);
        QTest::newRow("implicit") << int(SiteSMTPInfo::Tls::Implicit) << int(MailSecurity::Tls::Implicit);
    }

    void security()
    {
        QFETCH(int, site);
        QFETCH(int, mailer);
        SiteSMTPInfo smtp;
        // The mode goes through tlsFromNumber, as a stored number would, so each row checks that
        // mapping as well.
        smtp.SMTPTls = SiteSMTPInfo::tlsFromNumber(site);
        const MailSecurity security = SiteMailSettings(smtp).security();
        QCOMPARE(int(security.tls), mailer);
        // No CA file comes from these site settings.
        QVERIFY(security.caFile.isEmpty());
    }

    // A new site takes STARTTLS whenever its server offers it; a number the program does not know
    // reads as plain.
    void newSiteStartTlsUnknownModesPlain()
    {
        QCOMPARE(SiteSMTPInfo().SMTPTls, SiteSMTPInfo::Tls::StartTlsIfOffered);
        // 1 << 40 does not fit in 32 bits; it must still read as plain rather than as whatever its
        // low bits would name.
        for (const qint64 number : {-1LL, 4LL, 255LL, 1LL << 40})
            QCOMPARE(SiteSMTPInfo::tlsFromNumber(number), SiteSMTPInfo::Tls::None);
    }

    void authentication()
    {
        SiteSMTPInfo smtp;
        smtp.AuthUN = QStringLiteral("dXNlcg==");
        smtp.AuthPW = QStringLiteral("cHc=");
        // settings is built before smtp changes below, and the later checks see those changes, so
        // it reads smtp on each call instead of keeping a copy.
        const SiteMailSettings settings(smtp);
        const OutgoingMail withoutLogin = settings.mail(OutgoingMail::Purpose::Alarm);
        // Stored credentials alone are not enough: without ReqAuth the mail carries neither the
        // login flag nor the user and password.
        QVERIFY(!withoutLogin.authenticate);
        QCOMPARE(withoutLogin.user, QString());
        QCOMPARE(withoutLogin.password, QString());
        smtp.ReqAuth = true;
        const OutgoingMail withLogin = settings.mail(OutgoingMail::Purpose::Alarm);
        QVERIFY(withLogin.authenticate);
        QCOMPARE(withLogin.user, QStringLiteral("dXNlcg=="));
        QCOMPARE(withLogin.password, QStringLiteral("cHc="));

        QVERIFY(!settings.security().login.withoutTls);
        QVERIFY(!settings.security().login.hasTokenSource());
        smtp.AuthWithoutTls = true;
        smtp.OAuthTokenCommand = QStringLiteral("token-helper --account alarms");
        QVERIFY(settings.security().login.withoutTls);
        QCOMPARE(settings.security().login.tokenCommand, smtp.OAuthTokenCommand);
        QCOMPARE(settings.security().login.mechanism, MailLogin::Mechanism::Best);
    }
};

KORVO_TEST(SiteMailSettingsTest)
#include "tst_sitemailsettings.moc"
