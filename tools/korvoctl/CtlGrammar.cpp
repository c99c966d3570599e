/*
 * Keeps korvoctl's command table and checks a command line against it before anything is opened.
 * parseWord turns each form string into a Word. matchForm walks the positional words in form
 * order, then checks the given options by name against the form's option words. check tries every
 * form of a command and returns the first that fits, or else the error of the form that got
 * furthest. Value checks are looked up by the name after a colon in valueChecks. optionOf caches
 * every command's option words on first use, so ownsOption and optionTakesValue can answer while
 * the arguments are still being split. Both help texts are built from the same parsed words.
 */
#include "CtlGrammar.h"

#include "CtlArguments.h"

#include <QDateTime>
#include <QRegularExpression>

#include <functional>
#include <limits>

namespace CtlGrammar {

namespace {

// One row of the table. forms holds word strings in the header's notation, and a command given as
// {{}} has a single empty form that takes no words.
struct Command
{
    QString name;
    QString summary;
    QList<QStringList> forms;
};

// clang-format off
const QList<Command> &commands()
{
    // This is built once on first call, and commandsHelp lists commands in this order. A word
    // whose value starts with a non-upper-case character is literal, so "[--groups all]" accepts
    // only "all", while "--site L" or "KEY|-" accept any non-empty text.
    static const QList<Command> table = {
        {"ping", "Asks whether the unit answers; prints code=<result code>.", {{}}},
        {"version", "Reads the unit's firmware version: fw=<major>.<minor> hwid=<n>.", {{}}},
        {"eeprom-read", "Reads the unit's EEPROM; prints the bytes as hex.", {{"ADDR:address", "LEN:length"}}},
        {"seeprom-read", "Reads the unit's serial EEPROM; prints the bytes as hex.", {{"ADDR:address", "LEN:length"}}},
        {"eeprom-write", "Writes bytes into the unit's EEPROM.", {{"ADDR:address", "HEX:data"}}},
        {"seeprom-write", "Writes bytes into the unit's serial EEPROM.", {{"ADDR:address", "HEX:data"}}},
        {"send", "Sends one framed request; prints the answer's code and body.", {{"CODE:byte", "[HEX:body]"}}},
        {"identify", "Connects the site and prints what the unit is.", {{}}},
        {"ports", "Lists this machine's serial ports with the numbers the program gives them.", {{}}},
        {"poll", "Reads one group of eight channels.", {{"GROUP:group"}}},
        {"watch", "Polls until interrupted, one line per channel and poll.", {{"[--groups all]", "[--count N:count]"}}},
        {"relay", "Operates a momentary relay.",
         {{"CH:channel", "raise|lower", "press|release"}, {"CH:channel", "raise|lower", "pulse", "MS:milliseconds"}}},
        {"latch", "Opens or closes a latched relay.", {{"CH:channel", "raise|lower", "open|close"}}},
        {"clock", "Reads the unit's clock, or sets it to this machine's.", {{"[set]"}}},
        {"special", "Reads a special channel (temperature, silence).", {{"N:special"}}},
        {"hwlog", "Downloads the unit's hardware log into FILE.", {{"FILE"}}},
        {"errlog", "Downloads the unit's hardware error log into FILE.", {{"FILE"}}},
        {"reboot", "Restarts the unit.", {{}}},
        {"baud", "Changes the serial speed of the unit and the line.", {{"RATE:rate"}}},
        {"dump-config", "Downloads the configuration and writes it as text.", {{"FILE"}}},
        {"export", "Downloads the configuration into an export file.", {{"FILE", "[--full]", "[--events-only]"}}},
        {"import", "Uploads an export file into the unit.", {{"FILE", "[--full]", "[--events-only]"}}},
        {"config", "Moves the unit's configuration to and from a site file.",
         {{"download", "FILE"},
          {"upload", "FILE", "[--mode changes|config|labels|all|all32|factory]"},
          {"diff", "FILE"}}},
        {"codes", "Stores an access code in the unit.",
         {{"set", "computer", "INDEX:index", "CODE|-"},
          {"set", "telephone", "INDEX:index", "CODE|-", "[--level L:phonelevel]"}}},
        {"calibrate", "Calibrates a meter from a reading or a scaler.",
         {{"CH:channel", "--sample V", "[--mode direct|linear|power|logarithmic|indirect]"},
          {"CH:channel", "--scaler V", "[--mode direct|linear|power|logarithmic|indirect]"}}},
        {"alarms", "Lists the unit's alarms, or acknowledges them.", {{}, {"ack", "CH|all:alarmchannel"}}},
        {"events", "Moves the unit's event schedule.",
         {{"download", "FILE"}, {"upload", "FILE", "[--changes]"}, {"show"}}},
        {"x10", "Switches an X10 unit.", {{"HOUSE:house", "UNIT:x10unit", "on|off|dim|bright"}}},
        {"voice", "Uploads, records or plays a voice word.",
         {{"upload", "WORD:word", "FILE...", "[--factor F:factor]"},
          {"record", "WORD:word", "FILE"},
          {"play", "WORD:word"}}},
        {"site-file", "Deciphers or enciphers a site file (--key - reads the key from standard input).",
         {{"decode|encode", "FILE", "--key KEY|-", "--to FILE"}}},
        {"users", "Lists the accounts of a users file.", {{"list", "FILE"}}},
        {"history", "Prints the readings history of a site's channel (CH counts from 0).",
         {{"--sites"},
          {"LABEL", "CH:historychannel", "[--from T:time]", "[--to T:time]", "[--bucket S:seconds]", "[--csv]"}}},
        {"audit", "Prints the audit trail, or checks that it is whole.",
         {{"[--site L]", "[--user U]", "[--action A]", "[--from T:time]", "[--to T:time]", "[--csv]"}, {"verify"}}},
        {"home", "Prepares a program folder from a unit: an account, the unit's site file, the workspace and the "
                 "monitor's credentials.",
         {{"init", "[--user NAME]", "[--site LABEL]", "[--password-file F]", "[--workspace FILE]",
           "[--credentials FILE]", "[--replace]"}}},
        {"script", "Runs a script or evaluates an expression (with a unit named, it is the script's Site1).",
         {{"run", "FILE"}, {"eval", "EXPR"}}},
        {"firmware", "Flashes a unit, or makes and describes firmware files.",
         {{"flash", "FILE.kff", "[--recovery]", "[--keep-config]"},
          {"encode", "FILE.hex", "--version X.Y:version", "--to FILE.kff"},
          {"info", "FILE.kff"}}},
        {"mail", "Sends a message through the program's mailer.",
         {{"send", "--server H", "--port P:tcpport", "--from ADDR", "[--from-name N]", "--to ADDR[,ADDR]",
           "--subject S", "[--body-file F]", "[--auth-user U]", "[--auth-password-file F]",
           "[--auth-mech plain|login|xoauth2]", "[--oauth-token-file F]", "[--oauth-token-command CMD]",
           "[--login-without-tls]", "[--tls none|starttls|starttls-required|implicit]", "[--ca-file PEM]"}}},
    };
    return table;
}
// clang-format on

const Command *find(const QString &name)
{
    // Linear search by exact name. The returned pointer points into the static table and stays
    // valid for the program's life.
    for (const Command &c : commands()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

QString range(long low, long high)
{
    // For example, range(1, 32) gives "a number from 1 to 32".
    return QStringLiteral("a number from %1 to %2").arg(low).arg(high);
}

// Empty when the text passes; else what the value must be.
using ValueCheck = std::function<QString(const QString &)>;

// Passes text that CtlArguments::number parses into the closed range low to high. numberIn(1, 32)
// accepts "32" and refuses "0" and "33".
ValueCheck numberIn(long low, long high)
{
    return [low, high](const QString &text) {
        const auto n = CtlArguments::number(text);
        return n && *n >= low && *n <= high ? QString() : range(low, high);
    };
}

// The byte count is inclusive at both ends, so "data" (1 to 255) refuses what "body" (0 to 255)
// accepts at zero bytes.
ValueCheck hexOf(int lowBytes, int highBytes)
{
    return [lowBytes, highBytes](const QString &text) {
        const auto bytes = CtlArguments::hexBytes(text);
        return bytes && bytes->size() >= lowBytes && bytes->size() <= highBytes
                   ? QString()
                   : QStringLiteral("%1 to %2 bytes as pairs of hex digits").arg(lowBytes).arg(highBytes);
    };
}

// Only the house letters pass Qt::CaseInsensitive, so "a" passes there. Rates must match exactly.
ValueCheck oneOf(const QStringList &words, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    return [words, cs](const QString &text) {
        return words.contains(text, cs) ? QString() : QStringLiteral("one of ") + words.join(QStringLiteral(", "));
    };
}

const QHash<QString, ValueCheck> &valueChecks()
{
    // The upper bound for milliseconds, count and seconds is int's largest value, held in a long.
    constexpr long largest = std::numeric_limits<int>::max();
    static const QHash<QString, ValueCheck> checks = {
        {QStringLiteral("address"), numberIn(0, 0xFFFF)},
        {QStringLiteral("length"), numberIn(1, 255)},
        {QStringLiteral("byte"), numberIn(0, 255)},
        {QStringLiteral("data"), hexOf(1, 255)},
        {QStringLiteral("body"), hexOf(0, 255)},
        {QStringLiteral("group"), numberIn(0, 3)},
        {QStringLiteral("channel"), numberIn(1, 32)},
        {QStringLiteral("historychannel"), numberIn(0, 31)},
        {QStringLiteral("milliseconds"), numberIn(1, largest)},
        {QStringLiteral("count"), numberIn(1, largest)},
        {QStringLiteral("seconds"), numberIn(1, largest)},
        {QStringLiteral("special"), numberIn(0, 255)},
        {QStringLiteral("index"), numberIn(0, 255)},
        {QStringLiteral("phonelevel"), numberIn(0, 4)},
        {QStringLiteral("x10unit"), numberIn(1, 16)},
        {QStringLiteral("word"), numberIn(0, 162)},
        {QStringLiteral("tcpport"), numberIn(1, 65535)},
        {QStringLiteral("rate"), oneOf({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})},
        {QStringLiteral("house"), oneOf({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"},
                                        Qt::CaseInsensitive)},
        {QStringLiteral("alarmchannel"),
         [](const QString &text) {
             // Reuses the channel range check and replaces only its message with one that also
             // names "all".
             return text == QLatin1String("all") || numberIn(1, 32)(text).isEmpty()
                        ? QString()
                        : QStringLiteral("a channel from 1 to 32, or all");
         }},
        {QStringLiteral("factor"),
         [](const QString &text) {
             // The text must parse as a double with 0 < f ≤ 1000. "1000" passes, while "0", "-1"
             // and "abc" fail.
             bool ok = false;
             const double f = text.toDouble(&ok);
             return ok && f > 0 && f <= 1000 ? QString() : QStringLiteral("a positive number up to 1000");
         }},
        {QStringLiteral("time"),
         [](const QString &text) {
             // Accepts anything Qt's ISO 8601 parser takes with optional milliseconds, such as
             // 2024-01-01T00:00:00.
             return QDateTime::fromString(text, Qt::ISODateWithMs).isValid() ? QString()
                                                                              : QStringLiteral("an ISO 8601 time");
         }},
        {QStringLiteral("version"),
         [](const QString &text) {
             // Uses the same pattern CtlFirmwareCommands::encode parses the version with, so a
             // value that passes here also splits there.
             static const QRegularExpression form(QStringLiteral("^\\d{1,3}\\.\\d{1,3}$"));
             return form.match(text).hasMatch() ? QString() : QStringLiteral("MAJOR.MINOR, such as 2.06");
         }},
    };
    return checks;
}

// One word of a form, taken apart.
struct Word
{
    // Set when the word string was wrapped in square brackets.
    bool optional = false;
    // Set when the word string ended in "...". matchForm then lets the word take every remaining
    // positional.
    bool repeated = false;
    QString option;      // "--mode" for an option, else empty
    QString value;       // what the word (or the option's value) must be: literal alternatives or a NAME:check
    QString shown;       // as the help shows it

    bool isOption() const { return !option.isEmpty(); }
    bool takesValue() const { return !value.isEmpty(); }
    // An empty value, meaning a flag, is never literal. A value whose first character is upper
    // case, such as "CH:channel", "FILE" or "CH|all:alarmchannel", is a placeholder.
    bool isLiteral() const { return !value.isEmpty() && !value.at(0).isUpper(); }
    // This is the part before the first colon, such as "CH" from "CH:channel", or the whole value
    // when there is no colon.
    QString name() const { return value.section(QLatin1Char(':'), 0, 0); }

    // Empty when the text fits.
    QString problem(const QString &text) const
    {
        // Literal alternatives are compared case-sensitively. "raise|lower" given "up" yields
        // "expected one of raise, lower, not 'up'".
        if (isLiteral()) {
            const QStringList words = value.split(QLatin1Char('|'));
            if (words.contains(text))
                return QString();
            return words.size() == 1 ? QStringLiteral("expected %1, not '%2'").arg(words.first(), text)
                                     : QStringLiteral("expected one of %1, not '%2'")
                                           .arg(words.join(QStringLiteral(", ")), text);
        }
        // The check name follows the first colon, so "FILE" has none and accepts any non-empty
        // text.
        const QString check = value.section(QLatin1Char(':'), 1);
        // Empty text is refused even for values with no check.
        if (text.isEmpty())
            return QStringLiteral("%1 is empty").arg(name());
        if (check.isEmpty())
            return QString();
        // The check's message is wrapped with the value's name. "CH:channel" given "40" yields "CH
        // must be a number from 1 to 32, not '40'".
        const QString must = valueChecks().value(check)(text);
        return must.isEmpty() ? QString() : QStringLiteral("%1 must be %2, not '%3'").arg(name(), must, text);
    }
};

// For example, "[--count N:count]" becomes optional, option "--count", value "N:count" and shown
// "[--count N]". "FILE..." becomes repeated, value "FILE" and shown "FILE...".
Word parseWord(QString text)
{
    Word w;
    // Brackets are stripped before "..." is looked for, so "[FILE...]" becomes optional and
    // repeated.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        w.optional = true;
        text = text.mid(1, text.size() - 2);
    }
    if (text.endsWith(QLatin1String("..."))) {
        w.repeated = true;
        text.chop(3);
    }
    // The text before the first space is the option's name. The rest is its value, which is empty
    // for a flag such as "--csv".
    if (text.startsWith(QLatin1String("--"))) {
        w.option = text.section(QLatin1Char(' '), 0, 0);
        w.value = text.section(QLatin1Char(' '), 1);
    } else {
        w.value = text;
    }
    // Help shows only the name part of a value, so the check names after colons never appear in
    // usage lines.
    w.shown = (w.isOption() ? w.option + (w.takesValue() ? QStringLiteral(" ") : QString()) : QString()) + w.name()
              + (w.repeated ? QStringLiteral("...") : QString());
    if (w.optional)
        w.shown = QLatin1Char('[') + w.shown + QLatin1Char(']');
    return w;
}

QList<Word> parseForm(const QStringList &form)
{
    QList<Word> words;
    for (const QString &text : form)
        words << parseWord(text);
    return words;
}

const Word *optionOf(const QString &command, const QString &option)
{
    // This is filled once, on the first call, with every option word of every form, keyed by
    // command name. An option that appears in two forms is listed twice, and the first one is
    // returned.
    static QHash<QString, QList<Word>> options;
    if (options.isEmpty()) {
        for (const Command &c : commands()) {
            for (const QStringList &form : c.forms) {
                for (const Word &w : parseForm(form)) {
                    if (w.isOption())
                        options[c.name] << w;
                }
            }
        }
    }
    const auto words = options.constFind(command);
    if (words == options.constEnd())
        return nullptr;
    for (const Word &w : *words) {
        if (w.option == option)
            return &w;
    }
    return nullptr;
}

struct Match
{
    // Each matched positional word adds to the score. Literal words weigh 2, so a form that got
    // past a verb such as "upload" outranks one that matched only a value.
    int score = 0; // how far the words went before they failed, to name the closest form's problem
    QString error;
    QStringList arguments;
};

Match matchForm(const QList<Word> &form, const QStringList &positionals, const Options &options)
{
    Match m;
    qsizetype next = 0;
    for (const Word &w : form) {
        // Options have no position, so they are skipped here and checked after the positionals.
        if (w.isOption())
            continue;
        // When the positionals run out, an optional word ends the walk, along with any words after
        // it. A required word is named as missing, so "raise|lower" yields "raise or lower is
        // missing".
        if (next >= positionals.size()) {
            if (w.optional)
                break;
            m.error = QStringLiteral("%1 is missing")
                          .arg(w.isLiteral() ? QString(w.value).replace(QLatin1Char('|'), QStringLiteral(" or ")) : w.name());
            return m;
        }
        // A repeated word takes every positional that is left, and each must pass the same check.
        const qsizetype last = w.repeated ? positionals.size() : next + 1;
        for (; next < last; ++next) {
            m.error = w.problem(positionals[next]);
            if (!m.error.isEmpty())
                return m;
            m.arguments << positionals[next];
        }
        m.score += w.isLiteral() ? 2 : 1;
    }
    // Positionals left over after the form's words mean the form does not fit.
    if (next < positionals.size()) {
        m.error = QStringLiteral("unexpected '%1'").arg(positionals[next]);
        return m;
    }
    // Every option given must be declared by this form, even if another form of the command
    // declares it.
    for (const auto &[name, value] : options) {
        const auto declared = std::find_if(form.begin(), form.end(), [&](const Word &w) { return w.option == name; });
        if (declared == form.end()) {
            m.error = QStringLiteral("%1 does not go with these arguments").arg(name);
            return m;
        }
    }
    // Options are checked in the form's order, not the order given, and this is also the order
    // they take in the arguments.
    for (const Word &w : form) {
        if (!w.isOption())
            continue;
        int given = 0;
        for (const auto &[name, value] : options) {
            if (name != w.option)
                continue;
            ++given;
            if (w.takesValue()) {
                if (const QString problem = w.problem(value); !problem.isEmpty()) {
                    m.error = w.option + QStringLiteral(": ") + problem;
                    return m;
                }
            }
            // The option's name is appended, then its value if it takes one.
            m.arguments << name;
            if (w.takesValue())
                m.arguments << value;
        }
        // A second occurrence is refused after both have passed their value checks.
        if (given > 1) {
            m.error = w.option + QStringLiteral(" is given twice");
            return m;
        }
        if (given == 0 && !w.optional) {
            m.error = QStringLiteral("%1 is missing").arg(w.option);
            return m;
        }
    }
    return m;
}

QString formLine(const QString &command, const QStringList &form)
{
    QStringList shown{QStringLiteral("korvoctl [OPTION...]"), command};
    for (const Word &w : parseForm(form))
        shown << w.shown;
    return shown.join(QLatin1Char(' '));
}

} // namespace

bool isCommand(const QString &command)
{
    return find(command) != nullptr;
}

bool ownsOption(const QString &command, const QString &option)
{
    return optionOf(command, option) != nullptr;
}

bool optionTakesValue(const QString &command, const QString &option)
{
    const Word *w = optionOf(command, option);
    return w && w->takesValue();
}

Checked check(const QString &command, const QStringList &positionals, const Options &options)
{
    const Command *c = find(command);
    if (!c)
        return {QStringLiteral("unknown command '%1'").arg(command), {}};
    Match best;
    // Starting at -1 lets a form that failed on its first word still be chosen. On equal scores
    // the earlier form is kept. For "config upload", download and diff fail at score 0 while
    // upload reaches 2, so the result is "config: FILE is missing".
    best.score = -1;
    for (const QStringList &form : c->forms) {
        Match m = matchForm(parseForm(form), positionals, options);
        if (m.error.isEmpty())
            return {QString(), m.arguments};
        if (m.score > best.score)
            best = m;
    }
    return {command + QStringLiteral(": ") + best.error, {}};
}

QString commandHelp(const QString &command)
{
    // An unknown command gives empty help.
    const Command *c = find(command);
    if (!c)
        return QString();
    QStringList lines;
    for (const QStringList &form : c->forms)
        lines << (lines.isEmpty() ? QStringLiteral("Usage: ") : QStringLiteral("   or: ")) + formLine(command, form);
    lines << c->summary;
    return lines.join(QLatin1Char('\n'));
}

QString commandsHelp()
{
    QStringList lines;
    for (const Command &c : commands()) {
        for (const QStringList &form : c.forms) {
            // Unlike formLine, these lines leave out the "korvoctl [OPTION...]" prefix and are
            // indented by two spaces.
            QStringList shown{c.name};
            for (const Word &w : parseForm(form))
                shown << w.shown;
            lines << QStringLiteral("  ") + shown.join(QLatin1Char(' '));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace CtlGrammar
