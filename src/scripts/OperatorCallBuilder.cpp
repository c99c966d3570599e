/*
 * Turns the operators window's selections of object, member and channel into script text to
 * insert. The constructor splits the shared command table into site members and, for the script
 * editor only, global functions listed after the site names. Parallel index lists map each list
 * position back to a command row. build returns finished text, asks for one of three forms, or
 * refuses a setter in a virtual meter. A form's answers then go to colourCall, datePartCall or
 * emailCall, which build the call from the same target text.
 */
#include "OperatorCallBuilder.h"

#include "ScriptCommands.h"

#include <QDateTime>
#include <algorithm>

namespace korvo {

const QString OperatorCallBuilder::SetRefusal = QStringLiteral(
    "SET commands are not allowed in virtual meter functions.");

namespace {

// Embedded quotes are doubled before wrapping, so the text a"b becomes "a""b".
QString quoted(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// True when the text, with whitespace runs collapsed, parses under any listed format as a
// date-time or as a time alone; for example 12-16-2008 15:45 matches M-d-yyyy H:mm.
bool isUnderstoodDate(const QString &text)
{
    static const QStringList formats = {
        QStringLiteral("M-d-yyyy H:mm"),
        QStringLiteral("M-d-yyyy H:mm:ss"),
        QStringLiteral("M-d-yyyy"),
        QStringLiteral("M/d/yyyy H:mm"),
        QStringLiteral("M/d/yyyy H:mm:ss"),
        QStringLiteral("M/d/yyyy"),
        QStringLiteral("yyyy-M-d H:mm"),
        QStringLiteral("yyyy-M-d H:mm:ss"),
        QStringLiteral("yyyy-M-d"),
        QStringLiteral("yyyy/M/d"),
        QStringLiteral("H:mm"),
        QStringLiteral("H:mm:ss"),
    };
    const QString simplified = text.simplified();
    return std::any_of(formats.begin(), formats.end(), [&](const QString &format) {
        return QDateTime::fromString(simplified, format).isValid() || QTime::fromString(simplified, format).isValid();
    });
}

} // namespace

OperatorCallBuilder::OperatorCallBuilder(QStringList siteNames, OperatorsPurpose purpose)
    : m_siteNames(std::move(siteNames)), m_purpose(purpose)
{
    const ScriptCommands &commands = ScriptCommands::table();
    // Sites come first, so an object index below the site count is a site, as isGlobalFunction
    // assumes. m_memberCommands[member] and m_globalCommands[object minus site count] hold the
    // command rows; a virtual meter lists no global function.
    m_objects = m_siteNames;
    for (int i = 0; i < commands.count(); ++i) {
        if (!commands.isGlobal(i)) {
            m_members << commands.name(i);
            m_memberCommands << i;
        } else if (purpose == OperatorsPurpose::ScriptEditor) {
            m_objects << commands.plainName(i);
            m_globalCommands << i;
        }
    }
}

QStringList OperatorCallBuilder::channels()
{
    QStringList list;
    // Labels count from 1, as build's channel argument does.
    for (int ch = 1; ch <= 32; ++ch)
        list << QStringLiteral("CH %1").arg(ch);
    return list;
}

// Gives -1 when an index falls outside its list, and ignores the member for a global function.
// With 3 sites, object 4 takes the second global command.
int OperatorCallBuilder::commandOf(int object, int member) const
{
    if (isGlobalFunction(object))
        return m_globalCommands.value(object - int(m_siteNames.size()), -1);
    return m_memberCommands.value(member, -1);
}

// A global call is the command's name without its first character; a site call is the site's name,
// a dot and the member's name.
QString OperatorCallBuilder::target(int object, int member) const
{
    const ScriptCommands &commands = ScriptCommands::table();
    const int command = commandOf(object, member);
    const QString name = commands.name(command);
    if (isGlobalFunction(object))
        return name.mid(1); // without "@", keeping the space before its arguments
    return m_siteNames.value(object) + QLatin1Char('.') + name;
}

// A member takes a channel when its syntax text contains channelnumber in any case; an unknown
// member takes none.
bool OperatorCallBuilder::takesChannel(int member) const
{
    const int command = m_memberCommands.value(member, -1);
    return command >= 0
        && ScriptCommands::table().syntax(command).contains(QLatin1String("channelnumber"), Qt::CaseInsensitive);
}

// The checks run in order. A bad object or command gives an empty result, a setter in a virtual
// meter gives the refusal, and a colour, date-part or e-mail command asks for its form. Only after
// these is text built.
OperatorCallBuilder::Result OperatorCallBuilder::build(int object, int member, int channel) const
{
    const int command = commandOf(object, member);
    if (object < 0 || object >= m_objects.size() || command < 0)
        return {};
    const ScriptCommands &commands = ScriptCommands::table();
    const QString name = commands.plainName(command);
    // A setter is any site member whose plain name contains set in any case; global functions are
    // never setters.
    const bool setter = !isGlobalFunction(object) && name.contains(QLatin1String("set"), Qt::CaseInsensitive);
    if (setter && m_purpose == OperatorsPurpose::VirtualMeter)
        return {{}, Wizard::None, SetRefusal};

    // Site labels are the user's own words, so only the command decides whether a form is needed.
    const QString kind = name.toLower();
    if (kind.contains(QLatin1String("color")))
        return {{}, Wizard::Colour, {}};
    if (kind.contains(QLatin1String("datepart")))
        return {{}, Wizard::DatePart, {}};
    if (kind.contains(QLatin1String("email")))
        return {{}, Wizard::Email, {}};

    // The text is the target followed by the command's syntax, whose placeholders are then filled:
    // ChannelNumber by the channel, such as 3, and milliseconds by 1000 with a remark.
    QString text = target(object, member) + commands.syntax(command);
    if (setter)
        text += QStringLiteral(" = ");
    text.replace(QStringLiteral("ChannelNumber"), QString::number(channel));
    text.replace(QStringLiteral("milliseconds"), QStringLiteral("1000 'default 1 second"));
    const QString help = commands.help(command);
    // A command whose help mentions a string but no return value gets an empty string literal.
    // size() - 1 puts the caret between its two quotes.
    if (help.contains(QLatin1String("string"), Qt::CaseInsensitive)
        && !help.contains(QLatin1String("returns"), Qt::CaseInsensitive)) {
        text += QStringLiteral("\"\"");
        return {{text, int(text.size()) - 1}, Wizard::None, {}};
    }
    return {Insertion::of(text), Wizard::None, {}};
}

// Each choice pairs a shown name with the colour number valueOf returns, so Blue=6 gives 6.
QStringList OperatorCallBuilder::colourChoices()
{
    return QStringLiteral("Red=1,Orange=2,Yellow=3,Green=4,Cyan=5,Blue=6,Violet=7,Silver=8,Black=9")
        .split(QLatin1Char(','));
}

QStringList OperatorCallBuilder::datePartChoices()
{
    return QStringLiteral(
               "Year=yyyy,Quarter=q,Month=m,Day of the year=y,Day=d,Weekday=w,Week=ww,Hour=h,Minute=n,Second=s")
        .split(QLatin1Char(','));
}

QString OperatorCallBuilder::valueOf(const QString &choice)
{
    // Gives everything after the first equals sign; a choice without one gives an empty string.
    return choice.section(QLatin1Char('='), 1);
}

Insertion OperatorCallBuilder::colourCall(int object, int member, int channel, const QString &colourNumber) const
{
    // Channel 2 and colour 6 give the trimmed target followed by (2) = 6.
    return Insertion::of(target(object, member).trimmed() + QLatin1Char('(') + QString::number(channel)
                         + QStringLiteral(") = ") + colourNumber);
}

OperatorCallBuilder::Result OperatorCallBuilder::datePartCall(int object, const QString &interval,
                                                              const QString &dateText) const
{
    // The words now, date and time pass unchanged. Any other text loses its # signs and must be
    // understood; it is then wrapped in a single pair, so 12-16-2008  15:45 becomes #12-16-2008
    // 15:45#.
    QString date = dateText.trimmed();
    static const QStringList words = {QStringLiteral("now"), QStringLiteral("date"), QStringLiteral("time")};
    if (!words.contains(date, Qt::CaseInsensitive)) {
        QString bare = date;
        bare.remove(QLatin1Char('#'));
        if (!isUnderstoodDate(bare)) {
            return {
                {},
                Wizard::None,
                date
                    + QStringLiteral(" is not an understood date.  Please use NOW,Date,Time or the following format "
                                     "#12-16-2008 15:45#")};
        }
        date = QLatin1Char('#') + bare.simplified() + QLatin1Char('#');
    }
    // The interval goes in as a quoted string, so the year choice gives "yyyy".
    return {Insertion::of(target(object, -1).trimmed() + QStringLiteral("(") + quoted(interval) + QStringLiteral(", ")
                          + date + QLatin1Char(')')),
            Wizard::None,
            {}};
}

// Each text becomes one quoted argument, in the given order. The arguments are joined with commas
// after a space behind the target, with no parentheses.
Insertion OperatorCallBuilder::emailCall(int object, int member, const QStringList &texts) const
{
    QStringList arguments;
    for (const QString &text : texts)
        arguments << quoted(text);
    return Insertion::of(target(object, member).trimmed() + QLatin1Char(' ') + arguments.join(QStringLiteral(", ")));
}

} // namespace korvo
