#pragma once

#include <QByteArray>
#include <QList>
#include <array>
#include <vector>

class UnitChannels;
class UnitMemory;

// The unit's alarm keeping: which alarm conditions hold now, the new stack (alarms not yet
// acknowledged) and the saved stack, and the counter that tells a poller the new stack changed.
// A condition becomes an alarm once it has held for the unit's validation time; when it ends,
// the alarm is no longer active and its entries leave the new stack unless someone has
// acknowledged them already (the saved stack is history and keeps them).
class UnitAlarms
{
public:
    // Unit alarm types as they travel in a stack entry.
    enum Type : quint8 {
        MeterLowWarning = 1,
        MeterHighWarning = 2,
        MeterLowCritical = 3,
        MeterHighCritical = 4,
        StatusWarning = 5,
        StatusCritical = 6,
    };

    struct Entry
    {
        quint8 channel = 0;
        quint8 type = 0;
    };

    // Each stack keeps this many entries; the oldest goes when a new one comes.
    static constexpr int Capacity = 64;

    explicit UnitAlarms(int channels);

    // Compares every channel present (group 0 to `groups` - 1) with its limits, `elapsed` unit
    // seconds after the last evaluation, and pushes an entry for each condition that has just
    // held for the validation time. Returns the entries pushed.
    QList<Entry> evaluate(const UnitMemory &memory, const UnitChannels &channels, int groups, double elapsed);

    // Pushes an alarm as the unit would on its own (also used by the console).
    void raise(Entry entry);

    // Stack text as the unit sends it: 3 bytes per entry, newest first, the first entry carrying
    // the highest alarm number, so that an entry's index is (count - its number).
    QByteArray newStackText() const { return stackText(m_new); }
    QByteArray savedStackText() const { return stackText(m_saved); }
    int newCount() const { return int(m_new.size()); }
    int savedCount() const { return int(m_saved.size()); }

    const QList<Entry> &newStack() const { return m_new; }
    const QList<Entry> &savedStack() const { return m_saved; }

    // Removes the new entries of a channel (all channels for -1); false when there were none.
    bool clearNew(int channel);

    bool moveToSaved(int index);
    bool deleteNew(int index);
    bool deleteSaved(int index);
    void acknowledgeAll();
    void deleteAll();

    // 0 while the new stack is empty, otherwise a value that changes with every change of it.
    quint8 counter() const { return m_counter; }

    // Meter critical, meter warning, status critical and status warning conditions of a group.
    QByteArray activeBitmaps(int group) const;

private:
    enum Condition : quint8 { LowW = 1, HighW = 2, LowC = 4, HighC = 8, StatW = 16, StatC = 32 };

    static QByteArray stackText(const QList<Entry> &stack);
    static quint8 conditionsNow(const UnitMemory &memory, const UnitChannels &channels, int channel);
    void removeNew(Entry entry);
    static void push(QList<Entry> &stack, Entry entry);
    void newStackChanged();

    QList<Entry> m_new;
    QList<Entry> m_saved;
    std::vector<quint8> m_active;  // validated Condition bits per channel
    std::vector<std::array<double, 6>> m_held;  // how long each condition has held, per channel
    quint8 m_counter = 0;
    quint8 m_sequence = 0;
};
