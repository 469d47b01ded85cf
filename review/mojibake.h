#pragma once

#include <QString>

// True when `text` carries a sign of UTF-8 text that was decoded one byte per character
// (ISO 8859-1 or Windows-1252), or the replacement character U+FFFD.
bool looksMojibake(const QString &text);
