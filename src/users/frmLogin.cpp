/*
 * Checks a typed name and password against the users held by UserSession, and either logs that
 * user in or reports the failure. Showing the dialog takes a GlobalHold from the program, and done
 * releases it on every way out. On success UserSession::logInAs gets the name and the "Do not ask
 * again" choice; on any other ending it gets cancelLogin.
 */
#include "frmLogin.h"

#include "Dialogs.h"
#include "LoginCheck.h"
#include "Program.h"
#include "UserSession.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLogin::frmLogin(UserSession &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_session(session),
      m_txtUserName(new QLineEdit(this)), m_txtPassword(new QLineEdit(this)),
      m_chkDoNotAsk(new QCheckBox(QStringLiteral("Do not ask again"), this)),
      m_cmdOK(new QPushButton(QStringLiteral("OK"), this)), m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    // The object names let the widgets be found by name.
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Korvocontroller Login"));
    m_txtUserName->setObjectName(QStringLiteral("txtUserName"));
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_chkDoNotAsk->setObjectName(QStringLiteral("chkDoNotAsk"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdOK->setDefault(true);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("User Name:"), m_txtUserName);
    fields->addRow(QStringLiteral("Password:"), m_txtPassword);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_chkDoNotAsk);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *column = new QVBoxLayout(this);
    column->addLayout(fields);
    column->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmLogin::ok);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmLogin::showEvent(QShowEvent *event)
{
    // The hold is taken once, on the first showing; later showings keep the same hold.
    if (!m_hold)
        m_hold.emplace(m_session.program());
    WindowPlacement::centreOnScreen(*this);
    QDialog::showEvent(event);
}

void frmLogin::ok()
{
    const QString name = m_txtUserName->text();
    // LoginCheck decides the result; only Accepted lets the login go on.
    const LoginCheck::Result result = LoginCheck::check(m_session.users(), name, m_txtPassword->text());
    if (result != LoginCheck::Result::Accepted) {
        // The name as typed, never the password.
        m_session.audit(QStringLiteral("Login failed"), QStringLiteral("login window"), LoginCheck::message(result),
                        name);
        m_session.program().dialogs().message(LoginCheck::message(result), QString(), Dialogs::Icon::Critical);
        // An unknown name is cleared too, but a wrong password keeps the name so only the password
        // must be typed again.
        if (result == LoginCheck::Result::UnknownUser)
            m_txtUserName->clear();
        m_txtPassword->clear();
        return;
    }
    // The login is recorded before accept, because accept leads to done, which releases the hold.
    m_session.logInAs(name, m_chkDoNotAsk->isChecked());
    accept();
}

// Every way out (OK, Cancel, Esc, the close box) ends the hold, so the sites are never left
// waiting on a login window that is gone.
void frmLogin::done(int result)
{
    // Only Accepted skips cancelLogin, so every ending other than OK with a right password cancels
    // the login.
    if (result != Accepted)
        m_session.cancelLogin();
    m_hold.reset();
    QDialog::done(result);
}
