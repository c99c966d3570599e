#pragma once

#include <QObject>
#include <QString>
#include <QTime>
#include <deque>

class Clock;

// The message log of the main window: rows of time, source and message, at most 101 of them.
// A message that repeats the beginning of the last one, or one sent with replaceLast, rewrites
// the last row instead of adding one, so progress messages do not flood the list.
class MessageLog : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        QString time; // "HH:mm:ss"
        QString source;
        QString message;
    };

    static constexpr int MaxRowsBeforeTrim = 100;

    explicit MessageLog(const Clock &clock, QObject *parent = nullptr);

    // Returns true when a row was added or rewritten (the caller traces it when debugging).
    bool print(const QString &source, const QString &text, bool replaceLast);
    void clear();

    const std::deque<Row> &rows() const { return m_rows; }
    // What the status bar panel "log" shows: "HH:mm:ss: text", or empty.
    QString statusText() const { return m_statusText; }

signals:
    void statusTextChanged(const QString &text);
    void rowRemovedFromTop();
    void lastRowRewritten();
    void rowAdded();
    void cleared();

private:
    const Clock &m_clock;
    std::deque<Row> m_rows;
    QString m_statusText;
};
