#include "VoiceWords.h"

namespace VoiceWords {

namespace {

// Each band of words shares a page count; its start page is a linear function of the word.
struct Band
{
    int first;
    int last;
    int perWord;
    int offset;
    int pages;
};

constexpr Band Bands[] = {
    {0, 68, 20, 0, 20},          // numbers, units of measure, prompts
    {69, 142, 34, -966, 34},     // unit names, meter and status labels
    {143, 143, 0, 3896, 76},     // the site label
    {144, 161, 3, 3540, 3},      // DTMF keys, grunt, beep
    {162, 162, 0, 4026, 16},     // the null tone
};

const char *const DefaultLabelText =
    "Zero,One,Two,Three,Four,Five,Six,Seven,Eight,Nine,Ten,Eleven,Twelve,Thirteen,Fourteen,Fifteen,"
    "Sixteen,Seventeen,Eighteen,Nineteen,Twenty,Thirty,Forty,Fifty,Sixty,Seventy,Eighty,Ninety,Hundred,"
    "Thousand,Point,Minus,Channel,Meter,Status,Off,On,Goodbye,Enter,PassWord,Command,Lower,Upper,Warning,"
    "Critical,Local,Remote,Mode,Raise,New,Saved,Alarm,Alarms,System,Setup,Invalid,First,Deleted,No More,"
    "Global,Disabled,Enabled,Access,Level,Reader,Controller,Administrator,SUPER,Ready";

QStringList buildDefaultLabels()
{
    QStringList labels = QString::fromLatin1(DefaultLabelText).split(QLatin1Char(','));
    for (int i = 1; i <= 10; ++i)
        labels << QStringLiteral("Unit %1").arg(i);
    for (int i = 1; i <= 32; ++i)
        labels << QStringLiteral("Meter Label %1").arg(i);
    for (int i = 1; i <= 32; ++i)
        labels << QStringLiteral("Status Label %1").arg(i);
    labels << QStringLiteral("Site Label");
    for (const char *key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "*", "#"})
        labels << QStringLiteral("DTMF: ") + QLatin1String(key);
    labels << QStringLiteral("Grunt") << QStringLiteral("Beep") << QStringLiteral("Null tone");
    return labels;
}

} // namespace

Placement placement(int word)
{
    for (const Band &b : Bands) {
        if (word >= b.first && word <= b.last)
            return {b.perWord * word + b.offset, b.pages};
    }
    return {};
}

const QStringList &defaultLabels()
{
    static const QStringList labels = buildDefaultLabels();
    return labels;
}

} // namespace VoiceWords
