#pragma once

#include <QDateTime>
#include <QString>

namespace korvo {

// The texts the script editor writes and shows.
namespace ScriptEditorTexts {

// "Script Editor [file]", or "Script Editor [file*]" once the text was changed.
QString caption(const QString &path, bool modified);
// The file's name: what follows the path's last "/" or "\".
QString fileName(const QString &path);

// A new script: a comment header, two constants and an If block on the current site's
// connection. Lines end with '\n'. programAndVersion is e.g. "KorvoController v1.0.0".
QString newScript(const QString &programAndVersion, const QDateTime &now, const QString &siteLabel);
inline const QString NewScriptPath = QStringLiteral("New Script File.txt");

// The engine's error as the user reads it: the failing source line, a blank line, then the
// reason " on line #" + line. A type mismatch or a missing object names what it is about. The line counts the
// procedure's first line the editor adds, as the engine counts it.
QString errorMessage(int number, const QString &description, const QString &source, int line);

// The code the editor hands the engine for a check or a run of text.
QString wrappedScript(const QString &text);
inline const QString WrappedProcedure = QStringLiteral("MyScript");

// What an evaluation of the selected text shows; empty when the result is empty.
QString evaluationMessage(const QString &selection, const QString &result);

} // namespace ScriptEditorTexts

} // namespace korvo
