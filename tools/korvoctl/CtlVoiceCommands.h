#pragma once

#include "CtlArguments.h"

#include <QTextStream>

#include <optional>

class KorvoCtl;
class Program;
class Site;

// korvoctl's voice words, on a connected site:
//   voice upload WORD FILE... [--factor F]   the files, one after the other, become the word
//   voice record WORD FILE                   one file becomes the word
//   voice play WORD                          the unit plays the word
// An upload prints "word=W pages=P bytes=B confirmed=C"; a word not uploaded, or a page the unit
// did not confirm, is a line on standard error and exit status 1. Questions are answered No, so
// a sound too long for its word is skipped, not clipped.
class CtlVoiceCommands
{
public:
    CtlVoiceCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line, QTextStream &out);

    static bool handles(const QString &command) { return command == QLatin1String("voice"); }
    int run();

private:
    int upload(int word, const QStringList &files, std::optional<double> factor);
    int play(int word);

    const CtlArguments &m_args;
    Program &m_program;
    Site &m_site;
    KorvoCtl &m_line;
    QTextStream &m_out;
};
