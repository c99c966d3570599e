#pragma once

#include <QObject>
#include <QString>
#include <array>

class Clock;

// The debug trace shown in the debug window. Five kinds of lines, each shown only while its
// check box is on; unprintable characters are written as "0x" + hex so raw frames stay readable.
class DebugTrace : public QObject
{
    Q_OBJECT
public:
    enum Kind : quint8 { Sent = 0, Received = 1, Info = 2, Error = 3, Custom = 4 };
    static constexpr int KindCount = 5;
    static constexpr int TrimAt = 75001;
    static constexpr int KeepAfterTrim = 50000;

    explicit DebugTrace(const Clock &clock, QObject *parent = nullptr);

    void print(const QString &text, int kind);
    void clear();

    bool isShown(int kind) const;
    void setShown(int kind, bool shown);

    const QString &text() const { return m_text; }

    // Printable ASCII stays, every other character becomes "0x" + upper-case hex without zeros.
    static QString escape(const QString &text);

signals:
    void textChanged();

private:
    const Clock &m_clock;
    std::array<bool, KindCount> m_shown{false, false, true, true, true};
    QString m_text;
};
