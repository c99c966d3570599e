/*
 * Turns source text into a token vector in one forward pass. Lexer::run calls next() until the
 * text is used up. next() looks at the current character and hands off to a helper that consumes
 * one token and pushes it with its line, its column and whether blanks came before it. Line breaks
 * give Newline tokens and advance the line count. Comments, blanks and continuations give no
 * token. Literals carry their parsed Value and identifiers carry a lower-case copy. Unreadable
 * input throws CompileError at the position where it fails.
 */
#include "Lexer.h"

#include <QLocale>

namespace korvo::vbs {

namespace {

bool isIdentStart(QChar c)
{
    // Letters include non-ASCII ones, as QChar::isLetter decides.
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads a date literal's text (month/day/year, year-month-day, with or without a time), the same
// in every locale, as the language reads #...#.
bool parseDateLiteral(const QString &text, double &days)
{
    // The text is upper-cased and its blanks collapsed, so "am", "pm" and extra spaces read the
    // same.
    const QString t = text.simplified().toUpper();
    if (t.isEmpty())
        return false;
    const QLocale c = QLocale::c();
    // Formats are tried in order and the first valid one wins, so "1/2/2020" is read as month 1,
    // day 2.
    static const char *const dateFormats[] = {"M/d/yyyy", "M-d-yyyy", "yyyy-M-d", "yyyy/M/d", "M/d/yy", "M-d-yy"};
    static const char *const timeFormats[] = {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP", "h AP", "h:mm:ssAP", "h:mmAP"};
    auto readTime = [&](const QString &part, QTime &time) {
        for (const char *f : timeFormats) {
            time = c.toTime(part, QLatin1String(f));
            if (time.isValid())
                return true;
        }
        return false;
    };
    auto readDate = [&](const QString &part, QDate &date) {
        for (const char *f : dateFormats) {
            date = c.toDate(part, QLatin1String(f));
            if (date.isValid()) {
                // A date read from a two-digit year that lands before 1930 moves forward 100
                // years.
                if (QLatin1String(f).endsWith(QLatin1String("/yy")) || QLatin1String(f).endsWith(QLatin1String("-yy")))
                    if (date.year() < 1930)
                        date = date.addYears(100);
                return true;
            }
        }
        return false;
    };
    // This date is used when the text has only a time; midnight is used when a date has no time.
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    // The first space splits the date from the time. If the first word is not a date, the whole
    // text must be a time.
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    const QString first = space < 0 ? t : t.left(space);
    const QString rest = space < 0 ? QString() : t.mid(space + 1);
    if (readDate(first, date)) {
        if (!rest.isEmpty() && !readTime(rest, time))
            return false;
    } else {
        date = QDate(1899, 12, 30);
        if (!readTime(t, time))
            return false;
    }
    days = Value::toSerial(QDateTime(date, time));
    return true;
}

class Lexer
{
public:
    explicit Lexer(const QString &code) : s(code) {}

    std::vector<Token> run()
    {
        while (pos < s.size())
            next();
        // A closing Newline and End are always added, so the last statement is ended even without
        // a final line break.
        push(TokenKind::Newline, QString());
        push(TokenKind::End, QString());
        return tokens;
    }

private:
    // Refers to the caller's text, so the Lexer must not outlive it; tokenize runs it at once.
    const QString &s;
    qsizetype pos = 0;
    int line = 1;
    qsizetype lineStart = 0;
    // Set by blanks and continuations, copied into the next token's spaceBefore, then cleared.
    bool space = false;
    std::vector<Token> tokens;

    [[noreturn]] void fail(int number, const QString &text, qsizetype at)
    {
        // Columns count from 1 at the start of the current line.
        throw CompileError{number, text, line, int(at - lineStart) + 1};
    }

    Token &push(TokenKind kind, const QString &text, qsizetype start = -1)
    {
        Token t;
        t.kind = kind;
        t.text = text;
        t.line = line;
        // The column uses the token's start position when one is given, else the current position.
        t.column = int((start < 0 ? pos : start) - lineStart) + 1;
        t.spaceBefore = space;
        tokens.push_back(std::move(t));
        space = false;
        return tokens.back();
    }

    void newline()
    {
        ++line;
        // Called after the break is consumed, so the next character is column 1.
        lineStart = pos;
    }

    void skipToLineEnd()
    {
        while (pos < s.size() && s[pos] != QLatin1Char('\n') && s[pos] != QLatin1Char('\r'))
            ++pos;
    }

    // True when the last token ends a value: a name, a literal or ")". This decides whether a "."
    // before a digit is a member dot or the start of a number.
    bool previousIsValue() const
    {
        if (tokens.empty())
            return false;
        const Token &t = tokens.back();
        return t.kind == TokenKind::Identifier || t.kind == TokenKind::Literal
            || (t.kind == TokenKind::Operator && t.text == QLatin1String(")"));
    }

    void next()
    {
        const QChar c = s[pos];
        // A non-breaking space counts as a blank.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xA0)) {
            ++pos;
            space = true;
            return;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            const qsizetype start = pos;
            ++pos;
            // A CR LF pair makes one break; a lone CR or a lone LF also counts as one.
            if (c == QLatin1Char('\r') && pos < s.size() && s[pos] == QLatin1Char('\n'))
                ++pos;
            push(TokenKind::Newline, QString(), start);
            newline();
            return;
        }
        // A comment runs to the end of the line; the line break itself is still tokenised.
        if (c == QLatin1Char('\'')) {
            skipToLineEnd();
            return;
        }
        // A "_" followed by an identifier character starts a name instead.
        if (c == QLatin1Char('_') && (pos + 1 >= s.size() || !isIdentChar(s[pos + 1]))) {
            // A line continuation: "_" then nothing but blanks up to the line's end.
            qsizetype j = pos + 1;
            while (j < s.size() && (s[j] == QLatin1Char(' ') || s[j] == QLatin1Char('\t')))
                ++j;
            // On success the break is swallowed with no Newline token, which joins the lines, and
            // the next token is marked as following a blank. A "_" followed by anything else fails
            // with 1032.
            if (j >= s.size() || s[j] == QLatin1Char('\r') || s[j] == QLatin1Char('\n')) {
                pos = j;
                if (pos < s.size()) {
                    if (s[pos] == QLatin1Char('\r') && pos + 1 < s.size() && s[pos + 1] == QLatin1Char('\n'))
                        ++pos;
                    ++pos;
                    newline();
                }
                space = true;
                return;
            }
            fail(1032, QStringLiteral("Invalid character"), pos);
        }
        if (c == QLatin1Char(':')) {
            push(TokenKind::Colon, QStringLiteral(":"));
            ++pos;
            return;
        }
        if (isIdentStart(c)) {
            identifier();
            return;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype start = pos;
            const qsizetype end = s.indexOf(QLatin1Char(']'), pos);
            const qsizetype eol = s.indexOf(QLatin1Char('\n'), pos);
            // A bracketed name must close before the next line feed. The text between the brackets
            // is kept as written, spaces included.
            if (end < 0 || (eol >= 0 && eol < end))
                fail(1007, QStringLiteral("Expected ']'"), pos);
            const QString name = s.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            Token &t = push(TokenKind::Identifier, name, start);
            t.lower = name.toLower();
            return;
        }
        // In "x = .5" the dot starts the number 0.5, but in "a.b" or "f(1).5" it follows a value
        // and stays an operator.
        if (isDigit(c) || (c == QLatin1Char('.') && pos + 1 < s.size() && isDigit(s[pos + 1]) && !previousIsValue())) {
            number();
            return;
        }
        if (c == QLatin1Char('"')) {
            string();
            return;
        }
        if (c == QLatin1Char('#')) {
            date();
            return;
        }
        // "&" followed by H or O, in either case, starts a hex or octal literal; any other "&" is
        // an operator.
        if (c == QLatin1Char('&') && pos + 1 < s.size()
            && (s[pos + 1].toUpper() == QLatin1Char('H') || s[pos + 1].toUpper() == QLatin1Char('O'))) {
            radixNumber();
            return;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            const QChar d = pos + 1 < s.size() ? s[pos + 1] : QChar();
            QString two;
            // Two-character comparisons are taken before single characters: "<>", "<=", ">=", and
            // "=<" and "=>" with their characters swapped.
            if (c == QLatin1Char('<') && (d == QLatin1Char('>') || d == QLatin1Char('=')))
                two = QString(c) + d;
            else if (c == QLatin1Char('>') && d == QLatin1Char('='))
                two = QStringLiteral(">=");
            else if (c == QLatin1Char('=') && (d == QLatin1Char('<') || d == QLatin1Char('>')))
                two = QString(d) + c; // "=<" and "=>" are read as "<=" and ">="
            if (!two.isEmpty()) {
                push(TokenKind::Operator, two);
                pos += 2;
                return;
            }
        }
        static const QString singles = QStringLiteral("+-*/\\^&=<>(),.");
        if (singles.contains(c)) {
            push(TokenKind::Operator, QString(c));
            ++pos;
            return;
        }
        fail(1032, QStringLiteral("Invalid character"), pos);
    }

    void identifier()
    {
        const qsizetype start = pos;
        while (pos < s.size() && isIdentChar(s[pos]))
            ++pos;
        const QString name = s.mid(start, pos - start);
        const QString lower = name.toLower();
        // In "obj.Rem", Rem stays a member name only when nothing separates it from the dot. A
        // bare Rem, or one after "obj. ", starts a comment.
        const bool afterDot = !tokens.empty() && tokens.back().kind == TokenKind::Operator
            && tokens.back().text == QLatin1String(".") && !space;
        if (lower == QLatin1String("rem") && !afterDot) {
            skipToLineEnd();
            return;
        }
        // Names longer than 255 characters fail with 1030.
        if (name.size() > 255)
            fail(1030, QStringLiteral("Identifier too long"), start);
        Token &t = push(TokenKind::Identifier, name, start);
        t.lower = lower;
    }

    void number()
    {
        const qsizetype start = pos;
        bool real = false;
        while (pos < s.size() && isDigit(s[pos]))
            ++pos;
        // A decimal point or a valid exponent makes the literal a real.
        if (pos < s.size() && s[pos] == QLatin1Char('.')) {
            real = true;
            ++pos;
            while (pos < s.size() && isDigit(s[pos]))
                ++pos;
        }
        if (pos < s.size() && (s[pos] == QLatin1Char('e') || s[pos] == QLatin1Char('E'))) {
            qsizetype j = pos + 1;
            if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                ++j;
            // An "e" with no digits after it is left out of the number, so "1e" then fails because
            // a letter follows.
            if (j < s.size() && isDigit(s[j])) {
                real = true;
                pos = j;
                while (pos < s.size() && isDigit(s[pos]))
                    ++pos;
            }
        }
        const QString text = s.mid(start, pos - start);
        bool ok = false;
        const double d = text.toDouble(&ok);
        // A letter right after the digits, as in "12abc", is an error rather than two tokens.
        if (!ok || (pos < s.size() && isIdentStart(s[pos])))
            fail(1031, QStringLiteral("Invalid number"), start);
        Token &t = push(TokenKind::Literal, text, start);
        // Whole numbers take the narrowest type: 100 is an Integer, 40000 a Long and 3000000000 a
        // real.
        if (!real && d <= 32767)
            t.value = Value::integer(qint16(d));
        else if (!real && d <= 2147483647.0)
            t.value = Value::longValue(qint32(d));
        else
            t.value = Value::real(d);
    }

    void radixNumber()
    {
        const qsizetype start = pos;
        const int base = s[pos + 1].toUpper() == QLatin1Char('H') ? 16 : 8;
        pos += 2;
        const qsizetype digits = pos;
        // Hex digits must be ASCII, and octal takes only 0 to 7. With no digits at all, as in
        // "&H", toULongLong fails on the empty text.
        while (pos < s.size() && (base == 16 ? isxdigit(s[pos].toLatin1()) && s[pos].unicode() < 128
                                             : s[pos] >= QLatin1Char('0') && s[pos] <= QLatin1Char('7')))
            ++pos;
        bool ok = false;
        const qulonglong v = s.mid(digits, pos - digits).toULongLong(&ok, base);
        // Values wider than 32 bits fail with 1031.
        if (!ok || v > 0xFFFFFFFFull)
            fail(1031, QStringLiteral("Invalid number"), start);
        bool forceLong = false;
        // A trailing "&" forces a Long, so &HFFFF& is 65535.
        if (pos < s.size() && s[pos] == QLatin1Char('&')) {
            forceLong = true;
            ++pos;
        }
        Token &t = push(TokenKind::Literal, s.mid(start, pos - start), start);
        // Four hex digits make an Integer, so &HFFFF is -1 as the language reads it.
        if (!forceLong && v <= 0xFFFF)
            t.value = Value::integer(qint16(quint16(v)));
        else
            t.value = Value::longValue(qint32(quint32(v)));
    }

    void string()
    {
        const qsizetype start = pos;
        QString text;
        ++pos;
        for (;;) {
            // Strings may not span lines. Reaching a line break or the end of the text fails with
            // 1033 at the opening quote.
            if (pos >= s.size() || s[pos] == QLatin1Char('\n') || s[pos] == QLatin1Char('\r'))
                fail(1033, QStringLiteral("Unterminated string constant"), start);
            if (s[pos] == QLatin1Char('"')) {
                // A doubled quote inside the string stands for one quote character.
                if (pos + 1 < s.size() && s[pos + 1] == QLatin1Char('"')) {
                    text += QLatin1Char('"');
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            text += s[pos++];
        }
        Token &t = push(TokenKind::Literal, text, start);
        t.value = Value::string(text);
    }

    void date()
    {
        const qsizetype start = pos;
        const qsizetype end = s.indexOf(QLatin1Char('#'), pos + 1);
        const qsizetype eol = s.indexOf(QLatin1Char('\n'), pos + 1);
        // The closing "#" must come before the next line feed.
        if (end < 0 || (eol >= 0 && eol < end))
            fail(1032, QStringLiteral("Invalid character"), pos);
        double days;
        if (!parseDateLiteral(s.mid(pos + 1, end - pos - 1), days))
            fail(1002, QStringLiteral("Syntax error"), start);
        pos = end + 1;
        // The token text keeps both "#" marks; the value holds the date serial.
        Token &t = push(TokenKind::Literal, s.mid(start, pos - start), start);
        t.value = Value::dateSerial(days);
    }
};

} // namespace

// Each call makes its own Lexer, so no state carries over between calls.
std::vector<Token> tokenize(const QString &code)
{
    return Lexer(code).run();
}

} // namespace korvo::vbs
