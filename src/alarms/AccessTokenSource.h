#pragma once

#include "OutgoingMail.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

// Fetches one XOAUTH2 access token from the site's token file or token command and answers with
// ready() or failed(), never both and at most once. The command is the operator's own helper:
// it runs without a shell, within a time limit, and its output is the token. The token is a
// secret: no message of this class holds it.
class AccessTokenSource : public QObject
{
    Q_OBJECT
public:
    static constexpr int CommandLimitMs = 30000;
    // Larger than any bearer token; a file or helper giving more is not giving a token.
    static constexpr qint64 MaxTokenBytes = 16 * 1024;

    explicit AccessTokenSource(const MailLogin &login, QObject *parent = nullptr);
    ~AccessTokenSource() override;

    // Reads the file at once, or starts the command and answers when it ends.
    void fetch();

signals:
    void ready(const QByteArray &token);
    void failed(const QString &why);

private:
    void fromFile();
    void fromCommand();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void fail(const QString &why);
    void answer(const QByteArray &output, const QString &source);

    MailLogin m_login;
    QProcess m_process;
    QTimer m_limit;
    bool m_done = false;
};
