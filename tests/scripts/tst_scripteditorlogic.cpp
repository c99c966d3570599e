/*
 * Checks the editor's pure helpers, which need no window: command colouring, block indent and
 * comment, completion rules and insertion, the new-script template and caption, error message
 * texts, the operator palette, and the call builder with its wizards. Most tests are data driven.
 * Colouring results are compared as one-letter maps from colourMap, and edits are compared as text
 * plus selection or caret positions. Lookups by name, such as members().indexOf, turn visible
 * texts into the indices that the builder methods take.
 */
#include "OperatorCallBuilder.h"
#include "OperatorPalette.h"
#include "ScriptBlockEdit.h"
#include "ScriptColouring.h"
#include "ScriptCompletion.h"
#include "ScriptEditorTexts.h"
#include "TestRegistry.h"

#include <QTest>

using namespace korvo;

namespace {

// The colours as one letter per character: B command, R string, G comment, "." black.
QString colourMap(const QString &text, int from = 0, int to = -1)
{
    // Every character starts as '.', so any character that no span covers reads as black.
    QString map(text.size(), QLatin1Char('.'));
    // A negative end means the whole text; otherwise only the from-to range is coloured and the
    // rest stays '.'.
    const auto spans = to < 0 ? scriptColourSpans(text) : scriptColourSpans(text, from, to);
    for (const ColourSpan &span : spans) {
        // Any colour other than Command or String is written as 'G'.
        const QChar letter = span.colour == ScriptColour::Command ? QLatin1Char('B')
            : span.colour == ScriptColour::String                 ? QLatin1Char('R')
                                                                  : QLatin1Char('G');
        for (int i = span.start; i < span.start + span.length; ++i)
            map[i] = letter;
    }
    return map;
}

} // namespace

class ScriptEditorLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void colouring_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("map");
        // Only the member is coloured: characters 10 to 23, 14 letters. The site label and the
        // parentheses stay black.
        QTest::newRow("command as a whole word") << "x = Site1.Meter_GetValue(3)"
                                                 << "..........BBBBBBBBBBBBBB...";
        // "IsConnectedNow" contains the command IsConnected but is not coloured, because a command
        // must be a whole word.
        QTest::newRow("part of a longer word") << "IsConnectedNow Connect"
                                               << "...............BBBBBBB";
        // Colouring is case sensitive, unlike the table lookup, which ignores case.
        QTest::newRow("case matters") << "isconnected IsConnected"
                                      << "............BBBBBBBBBBB";
        // The table stores this global with its "@" mark, but the bare name is coloured.
        QTest::newRow("global function without its mark") << "Pause 10"
                                                          << "BBBBB...";
        // The string span covers both quotes, and the command inside the string is not coloured
        // blue.
        QTest::newRow("string over a command") << "a = \"Connect\" & b"
                                               << "....RRRRRRRRR....";
        // The comment stops before the line break, so the newline and the next line stay black.
        QTest::newRow("comment to the line end") << "a 'Connect\nb"
                                                 << "..GGGGGGGG..";
        QTest::newRow("comment to the text's end") << "a = 1 ' last"
                                                   << "......GGGGGG";
        // An apostrophe inside quotes does not start a comment; the comment starts at the
        // apostrophe after the closed string.
        QTest::newRow("apostrophe inside a string") << "s = \"it's\" ' c"
                                                    << "....RRRRRR.GGG";
        // A quote inside a comment opens no string, so the comment ends at the line break and the
        // next line's quotes form their own string.
        QTest::newRow("quote inside a comment") << "' say \"hi\n\"x\""
                                                << "GGGGGGGGG.RRR";
        // An unclosed string runs on through the newline and closes at the next quote, 5
        // characters in all; the comment then starts after it.
        QTest::newRow("open string runs over the line end") << "a = \"x\nb\" 'c"
                                                            << "....RRRRR.GG";
        QTest::newRow("one-character comment at the end") << "'"
                                                          << "G";
    }
    void colouring()
    {
        QFETCH(QString, text);
        QFETCH(QString, map);
        QCOMPARE(colourMap(text), map);
    }

    void colouringOneLineLooksOnlyAtThatLine()
    {
        // The first line leaves a string open; colouring only the second line must not inherit it.
        const QString text = QStringLiteral("a = \"open\nConnect 'x\nConnect");
        // from is 10, the first character after "a = \"open\n"; to is 20, the second line break,
        // so the third line is outside the range.
        const int from = int(text.indexOf(QLatin1Char('\n'))) + 1;
        const int to = int(text.lastIndexOf(QLatin1Char('\n')));
        // Inside the range, "Connect" at 10 to 16 is blue and "'x" at 18 and 19 is a comment.
        // Everything else, including the third line's Connect, stays '.'.
        QCOMPARE(colourMap(text, from, to), QStringLiteral("..........BBBBBBB.GG........"));
    }

    void colouringLineByLineCarriesAnOpenString()
    {
        // The flag carries an open string from one call to the next, the same way a line-by-line
        // highlighter would.
        bool inString = false;
        const QString first = QStringLiteral("a = \"Connect");
        // The string opens at 4 and runs to the line end, 8 characters, leaving the flag set.
        auto spans = scriptColourSpans(first, 0, int(first.size()), &inString);
        QVERIFY(inString);
        QCOMPARE(spans.last(), (ColourSpan{4, 8, ScriptColour::String}));
        const QString second = QStringLiteral("x\" 'c");
        // With the flag set, the second call starts inside the string: "x\"" closes it at length
        // 2, and the comment starts at 3.
        spans = scriptColourSpans(second, 0, int(second.size()), &inString);
        QVERIFY(!inString);
        QCOMPARE(spans, (QList<ColourSpan>{{0, 2, ScriptColour::String}, {3, 2, ScriptColour::Comment}}));
    }

    void blockEdit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("resultStart");
        QTest::addColumn<int>("resultEnd");
        // The selection starts inside "aa": the whole first line is taken.
        QTest::newRow("three lines indented")
            << "aa\nbb\ncc\ndd" << 1 << 7 << "  " << false << "  aa\n  bb\n  cc\ndd" << 0 << 13;
        // End 6 is the start of "cc", just after the line break, so that line is left out; the end
        // shifts by two prefixes, 6 + 4 = 10.
        QTest::newRow("a line break ending the selection")
            << "aa\nbb\ncc" << 0 << 6 << "  " << false << "  aa\n  bb\ncc" << 0 << 10;
        // The "bb" line has no prefix and is left alone; the end loses two prefixes, 12 - 4 = 8.
        QTest::newRow("outdent where there is something to take")
            << "  aa\nbb\n  cc" << 0 << 12 << "  " << true << "aa\nbb\ncc" << 0 << 8;
        QTest::newRow("comment block") << "a\nb" << 0 << 3 << "'" << false << "'a\n'b" << 0 << 5;
        // End 5 is inside the "'b" line, so "'c" keeps its mark; the end loses two marks, 5 - 2 =
        // 3.
        QTest::newRow("uncomment block") << "'a\n'b\n'c" << 0 << 5 << "'" << true << "a\nb\n'c" << 0 << 3;
        // With no selection the prefix goes in at the caret, and the caret ends up after it.
        QTest::newRow("caret: indent at the caret") << "ab" << 1 << 1 << "  " << false << "a  b" << 3 << 3;
        // Outdenting at a caret removes the prefix that follows the caret.
        QTest::newRow("caret: outdent what follows") << "a  b" << 1 << 1 << "  " << true << "ab" << 1 << 1;
        // Only a single space follows the caret, not the whole two-space prefix, so the text and
        // the caret are unchanged.
        QTest::newRow("caret: nothing to outdent") << "a b" << 1 << 1 << "  " << true << "a b" << 1 << 1;
    }
    void blockEdit()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, prefix);
        QFETCH(bool, remove);
        QFETCH(QString, result);
        QFETCH(int, resultStart);
        QFETCH(int, resultEnd);
        const EditorText in{text, start, end};
        const EditorText out = remove ? ScriptBlockEdit::removePrefix(in, prefix)
                                      : ScriptBlockEdit::addPrefix(in, prefix);
        QCOMPARE(out.text, result);
        QCOMPARE(out.selectionStart, resultStart);
        QCOMPARE(out.selectionEnd, resultEnd);
    }

    void completionRules()
    {
        // The completion is built from the site labels it recognises before a dot.
        const ScriptCompletion completion({QStringLiteral("Pump1"), QStringLiteral("Tank")});
        // A dot after a site label, in any case; not after anything else.
        QVERIFY(completion.dotAfterSiteLabel(QStringLiteral("  If pump1."), 11));
        QVERIFY(completion.dotAfterSiteLabel(QStringLiteral("Tank."), 5));
        QVERIFY(!completion.dotAfterSiteLabel(QStringLiteral("x=Tank."), 7));
        QVERIFY(!completion.dotAfterSiteLabel(QStringLiteral("Other."), 6));
        QVERIFY(!completion.dotAfterSiteLabel(QStringLiteral("Tank.x"), 6));

        // Strings and comments.
        QVERIFY(ScriptCompletion::inStringOrComment(QStringLiteral("a = \"Tank."), 10));
        QVERIFY(!ScriptCompletion::inStringOrComment(QStringLiteral("a = \"x\" & Tank."), 15));
        QVERIFY(ScriptCompletion::inStringOrComment(QStringLiteral("a ' Tank."), 9));
        QVERIFY(!ScriptCompletion::inStringOrComment(QStringLiteral("a = \"'\" & Tank."), 15));

        // The member typed so far while the list is shown.
        QCOMPARE(completion.partialMember(QStringLiteral("Tank.Rel"), 8),
                 std::optional<QString>(QStringLiteral("Rel")));
        QCOMPARE(completion.partialMember(QStringLiteral("Tank."), 5), std::optional<QString>(QString()));
        QCOMPARE(completion.partialMember(QStringLiteral("Tank.Rel("), 9), std::nullopt);
        QCOMPARE(completion.partialMember(QStringLiteral("Tank.Rel x"), 10), std::nullopt);
        QCOMPARE(completion.partialMember(QStringLiteral("Tank"), 4), std::nullopt);

        const QStringList entries = ScriptCompletion::commandListEntries();
        // Here the list has 54 entries, the same count that the call builder's members() gives
        // below.
        QCOMPARE(entries.size(), 54);
        QCOMPARE(entries.first(), QStringLiteral("Connect"));
        // entryFor matches a prefix in any case and picks the first entry that starts with "Rel".
        const int rel = ScriptCompletion::entryFor(entries, QStringLiteral("rEL"));
        QCOMPARE(entries.value(rel), QStringLiteral("Relay_EnableLower"));
        // An empty prefix picks the first entry, 0; a prefix that nothing starts with gives -1.
        QCOMPARE(ScriptCompletion::entryFor(entries, QString()), 0);
        QCOMPARE(ScriptCompletion::entryFor(entries, QStringLiteral("zz")), -1);
    }

    void partialCommandAndInsertion_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("partial");
        QTest::addColumn<QString>("result");
        // The insertion replaces the typed part and adds an opening parenthesis after the command.
        QTest::newRow("opens its parenthesis") << "x = Tank.Met" << 12 << "Meter_GetValue"
                                               << "Met"
                                               << "x = Tank.Meter_GetValue(";
        // A "(" that the user already typed is replaced along with "Met", so the result keeps one
        // parenthesis and the "3)" that follows.
        QTest::newRow("replaces a typed parenthesis") << "Tank.Met(3)" << 8 << "Meter_GetValue"
                                                      << "Met"
                                                      << "Tank.Meter_GetValue(3)";
        // With the caret at 7, inside "Relay", the partial is still the whole word. The insertion
        // replaces that word, and no parenthesis is added for this command.
        QTest::newRow("caret inside the word") << "Tank.Relay x" << 7 << "Relay_OperateRaise"
                                               << "Relay"
                                               << "Tank.Relay_OperateRaise x";
        QTest::newRow("nothing typed yet") << "Tank." << 5 << "IsConnected"
                                           << ""
                                           << "Tank.IsConnected(";
    }
    void partialCommandAndInsertion()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(QString, command);
        QFETCH(QString, partial);
        QFETCH(QString, result);
        QCOMPARE(ScriptCompletion::partialCommand(line, column), partial);
        const auto r = ScriptCompletion::insertion(line, column, command);
        // insertion gives a start, a length and the replacement text, applied here as a single
        // replace on the line.
        QCOMPARE(QString(line).replace(r.start, r.length, r.text), result);
    }

    void newScriptTemplate()
    {
        // The template takes the program's name, the creation time and the site label, and returns
        // a 14-line text.
        const QString text = ScriptEditorTexts::newScript(QStringLiteral("KorvoController v1.2.3"),
                                                          QDateTime(QDate(2024, 7, 4), QTime(15, 5)),
                                                          QStringLiteral("Pump1"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines.at(0), QLatin1Char('\'') + QString(79, QLatin1Char('=')));
        // The date is written month-day-year with a 24-hour time, so 4 July 2024 at 15:05 becomes
        // "07-04-2024 15:05".
        QCOMPARE(lines.at(3), QStringLiteral("' Created: \t\t07-04-2024 15:05"));
        QCOMPARE(lines.at(4), QStringLiteral("' Created with: \tKorvoController v1.2.3 Script Editor"));
        QCOMPARE(lines.at(6), lines.at(0));
        // The given site label goes into the template's IsConnected check.
        QCOMPARE(lines.at(11), QStringLiteral("IF Pump1.IsConnected() = ON_state THEN"));
        QCOMPARE(lines.at(13), QStringLiteral("END IF"));
        // The caption uses only the file name after the last "/" or "\\", and adds "*" when the
        // script is modified.
        QCOMPARE(ScriptEditorTexts::caption(QStringLiteral("/a/b/My.vbs"), false),
                 QStringLiteral("Script Editor [My.vbs]"));
        QCOMPARE(ScriptEditorTexts::caption(QStringLiteral("C:\\s\\My.vbs"), true),
                 QStringLiteral("Script Editor [My.vbs*]"));
    }

    void errorMessages_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        QTest::newRow("type mismatch") << 13 << "Type mismatch: 'Tank.Foo'"
                                       << "\tx = Tank.Foo\n\nIncorrect syntax in line: 'Tank.Foo' on line #2";
        // Number 424 with a quoted name reports an undefined variable; without a name, the plain
        // description is used.
        QTest::newRow("object required") << 424 << "Object required: 'Pmp'"
                                         << "\tx = Tank.Foo\n\nUndefined 'Pmp' variable on line #2";
        QTest::newRow("object required without a name") << 424 << "Object required"
                                                        << "\tx = Tank.Foo\n\nObject required on line #2";
        // Every other number shows the description unchanged.
        QTest::newRow("any other") << 1002 << "Syntax error"
                                   << "\tx = Tank.Foo\n\nSyntax error on line #2";
    }
    void errorMessages()
    {
        QFETCH(int, number);
        QFETCH(QString, description);
        QFETCH(QString, text);
        // The tabs in the line's text are dropped in the message, and text.mid(1) drops the tab
        // that each expected text begins with.
        QCOMPARE(ScriptEditorTexts::errorMessage(number, description, QStringLiteral("\tx = \tTank.Foo"), 2),
                 text.mid(1));
    }

    void palette()
    {
        // The palette has 34 entries, indices 0 to 33, each with its own text and tooltip.
        QCOMPARE(OperatorPalette::count(), 34);
        QCOMPARE(OperatorPalette::text(12), QStringLiteral("Exp()"));
        QCOMPARE(OperatorPalette::toolTip(12), QStringLiteral("Exponent (e^())"));
        QCOMPARE(OperatorPalette::text(33), QStringLiteral("NOW"));
        QCOMPARE(OperatorPalette::toolTip(33), QStringLiteral("Current date and time based on PC clock"));
        // Entry 19 is offered in virtual meter functions and entry 20 is not.
        QVERIFY(OperatorPalette::enabledFor(19, OperatorsPurpose::VirtualMeter));
        QVERIFY(!OperatorPalette::enabledFor(20, OperatorsPurpose::VirtualMeter));
        QVERIFY(OperatorPalette::enabledFor(33, OperatorsPurpose::ScriptEditor));
        // The caret number is the offset inside the inserted text: 4 is between the parentheses of
        // "Exp()", 3 is after "AND", and 5 is just after the "(" of the Not forms.
        QCOMPARE(OperatorPalette::insertion(12), (Insertion{QStringLiteral("Exp()"), 4}));
        QCOMPARE(OperatorPalette::insertion(5), (Insertion{QStringLiteral("AND"), 3}));
        QCOMPARE(OperatorPalette::insertion(6), (Insertion{QStringLiteral("Not ( And )"), 5}));
        QCOMPARE(OperatorPalette::insertion(8), (Insertion{QStringLiteral("Not ( Or )"), 5}));
    }

    void callBuilder_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        // Every row uses channel 7. The getter's caret is at its end, 22.
        QTest::newRow("getter with channel") << "Tank"
                                             << "Meter_GetValue"
                                             << "Tank.Meter_GetValue(7)" << 22;
        // The string setter puts the caret between the empty quotes, at 26 of 27 characters.
        QTest::newRow("setter of a string") << "Tank"
                                            << "Meter_SetLabel"
                                            << "Tank.Meter_SetLabel(7) = \"\"" << 26;
        QTest::newRow("setter of a number") << "Tank"
                                            << "Meter_SetMaxScale"
                                            << "Tank.Meter_SetMaxScale(7) = " << 28;
        // The member name keeps the table's trailing space, but the built text has a single space.
        // The default of 1000 comes with a comment, and the caret ends at 49, the text's end.
        QTest::newRow("relay press") << "Tank"
                                     << "Relay_OperateRaise "
                                     << "Tank.Relay_OperateRaise 7, 1000 'default 1 second" << 49;
        // A call without arguments puts the caret between its parentheses, at 17.
        QTest::newRow("no arguments") << "Tank"
                                      << "IsConnected"
                                      << "Tank.IsConnected()" << 17;
        // A global function is chosen as the object with an empty member; its caret sits inside
        // the quotes or at the end.
        QTest::newRow("global with a string") << "PrintMessage"
                                              << ""
                                              << "PrintMessage \"\"" << 14;
        QTest::newRow("global pause") << "Pause"
                                      << ""
                                      << "Pause 1000 'default 1 second" << 28;
    }
    void callBuilder()
    {
        QFETCH(QString, object);
        QFETCH(QString, member);
        QFETCH(QString, text);
        QFETCH(int, caret);
        const OperatorCallBuilder builder({QStringLiteral("Pump1"), QStringLiteral("Tank")},
                                          OperatorsPurpose::ScriptEditor);
        const auto result = builder.build(int(builder.objects().indexOf(object)),
                                          int(qMax(0, int(builder.members().indexOf(member)))), 7);
        QCOMPARE(result.refusal, QString());
        QCOMPARE(result.wizard, OperatorCallBuilder::Wizard::None);
        QCOMPARE(result.insertion, (Insertion{text, caret}));
    }

    void callBuilderListsAndRefusal()
    {
        const OperatorCallBuilder editor({QStringLiteral("Tank")}, OperatorsPurpose::ScriptEditor);
        // In the script editor the objects are the sites followed by six global functions, so
        // index 1 is Pause.
        QCOMPARE(editor.objects(),
                 (QStringList{"Tank", "Pause", "PrintMessage", "DatePart", "Time", "Date", "MsgBox"}));
        QCOMPARE(editor.members().size(), 54);
        QVERIFY(editor.isGlobalFunction(1));
        QVERIFY(editor.takesChannel(int(editor.members().indexOf(QStringLiteral("LED_SetLabel")))));
        QVERIFY(!editor.takesChannel(int(editor.members().indexOf(QStringLiteral("IsBusy")))));
        // The channel choices end at "CH 32".
        QCOMPARE(OperatorCallBuilder::channels().last(), QStringLiteral("CH 32"));

        // In virtual meter functions only the sites are objects, and setter members are refused.
        const OperatorCallBuilder meter({QStringLiteral("Tank")}, OperatorsPurpose::VirtualMeter);
        QCOMPARE(meter.objects(), QStringList{"Tank"});
        const int setLabel = int(meter.members().indexOf(QStringLiteral("Meter_SetLabel")));
        // Meter_SetLabel has its own refusal text, while the LED colour setter is given
        // OperatorCallBuilder::SetRefusal.
        QCOMPARE(meter.build(0, setLabel, 1).refusal,
                 QStringLiteral("SET commands are not allowed in virtual meter functions."));
        const int colour = int(meter.members().indexOf(QStringLiteral("LED_SetONColor")));
        QCOMPARE(meter.build(0, colour, 1).refusal, OperatorCallBuilder::SetRefusal);
        // A getter is still built normally, here on channel 2.
        QCOMPARE(meter.build(0, int(meter.members().indexOf(QStringLiteral("Meter_GetValue"))), 2).insertion.text,
                 QStringLiteral("Tank.Meter_GetValue(2)"));
    }

    void wizards()
    {
        const OperatorCallBuilder builder({QStringLiteral("Email Room")}, OperatorsPurpose::ScriptEditor);
        const int onColour = int(builder.members().indexOf(QStringLiteral("LED_SetONColor")));
        const int email = int(builder.members().indexOf(QStringLiteral("Email ")));
        const int datePart = int(builder.objects().indexOf(QStringLiteral("DatePart")));
        // The site's own label does not choose the form.
        QCOMPARE(builder.build(0, 0, 1).wizard, OperatorCallBuilder::Wizard::None);
        QCOMPARE(builder.build(0, onColour, 1).wizard, OperatorCallBuilder::Wizard::Colour);
        QCOMPARE(builder.build(0, email, 1).wizard, OperatorCallBuilder::Wizard::Email);
        QCOMPARE(builder.build(datePart, 0, 1).wizard, OperatorCallBuilder::Wizard::DatePart);

        QCOMPARE(
            builder.colourCall(0, onColour, 4, OperatorCallBuilder::valueOf(OperatorCallBuilder::colourChoices().at(3)))
                .text,
            QStringLiteral("Email Room.LED_SetONColor(4) = 4"));
        QCOMPARE(
            builder.emailCall(0, email, {"Me", "me@x.org", "a@x.org,b@x.org", "Say \"hi\"", "Body"}).text,
            QStringLiteral("Email Room.Email \"Me\", \"me@x.org\", \"a@x.org,b@x.org\", \"Say \"\"hi\"\"\", \"Body\""));

        const QString week = OperatorCallBuilder::valueOf(OperatorCallBuilder::datePartChoices().at(6));
        // The date text is trimmed, so " NOW " is used as NOW, and the interval is the chosen
        // value, quoted.
        QCOMPARE(builder.datePartCall(datePart, week, QStringLiteral(" NOW ")).insertion.text,
                 QStringLiteral("DatePart(\"ww\", NOW)"));
        QCOMPARE(
            builder.datePartCall(datePart, QStringLiteral("d"), QStringLiteral("#12-16-2008 15:45#")).insertion.text,
            QStringLiteral("DatePart(\"d\", #12-16-2008 15:45#)"));
        // A bare date with slashes is wrapped in # marks.
        QCOMPARE(builder.datePartCall(datePart, QStringLiteral("d"), QStringLiteral("12/16/2008")).insertion.text,
                 QStringLiteral("DatePart(\"d\", #12/16/2008#)"));
        const auto refused = builder.datePartCall(datePart, QStringLiteral("d"), QStringLiteral(" tomorrow "));
        QCOMPARE(refused.insertion.text, QString());
        // A word that is not understood is refused with its trimmed text, and no insertion text is
        // produced.
        QCOMPARE(refused.refusal,
                 QStringLiteral("tomorrow is not an understood date.  Please use NOW,Date,Time or the "
                                "following format #12-16-2008 15:45#"));
        // A date whose parts are out of range is refused as well.
        QVERIFY(!builder.datePartCall(datePart, QStringLiteral("d"), QStringLiteral("13-45-2008")).refusal.isEmpty());
    }
};

KORVO_TEST(ScriptEditorLogicTest)
#include "tst_scripteditorlogic.moc"
