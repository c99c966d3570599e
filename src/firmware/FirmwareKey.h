#pragma once

#include <QString>

class Program;

// The key text a firmware file is enciphered with: a fixed text of seven lower-case letters,
// then the file's major and minor version in decimal. The fixed text is a setting of the
// options file, so that an installation can be given its own; the encoder and every program
// that reads its files must use the same one. It is never shown.
namespace FirmwareKey {

inline constexpr const char *Section = "KorvoController";
inline constexpr const char *Setting = "FirmwareKeyText";
inline constexpr const char *Default = "ravulen";

// The setting when it is seven lower-case letters, else the default.
QString fixedText(const Program &program);
QString keyText(const Program &program, int major, int minor);

} // namespace FirmwareKey
