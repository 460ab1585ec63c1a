#pragma once

#include "kyb_global.h"
#include "kyb_tstring.h"

#include <QtCore/qcontainerfwd.h>

#include <cstdint>

class QString;

namespace Kyb
{
// The encoding of a text file the system writes; other values mean Latin-1.
enum TextCodec_t : std::int32_t
{
  Latin1 = 0, // "iso8859-1"
  Utf8 = 1,   // "utf-8"
};

// One white-space-free token for any byte string (C-style backslash escapes,
// "\_" for a blank, "\xhh" for other bytes), so that values survive
// space-separated text files. With emptyMarker an empty text becomes "\" so
// that it still fills a field.
KYB_EXPORT TString tokenize(const TString& text, bool emptyMarker = false);
KYB_EXPORT TString untokenize(const TString& token, bool emptyMarker = false);

// Plain text made safe for rich-text labels; line feeds become <br>.
KYB_EXPORT QString tokenizeRT(const QString& text, bool nonBreakingSpaces = false);

// Escapes for single-quoted literals of generated Python code (no quotes added).
KYB_EXPORT QString quotePythonString(const QString& text);
KYB_EXPORT QString unquotePythonString(const QString& text);

// The text as one double-quoted shell argument, in the local 8-bit encoding.
KYB_EXPORT QByteArray toQuotedShellString(const QString& text);

// Drops one enclosing double quote at each end, then the white space inside.
KYB_EXPORT QString qstringStripQuotes(const QString& text);

// Exported result files are always UTF-8.
KYB_EXPORT TextCodec_t actualExportCodec();
KYB_EXPORT QByteArray toExportCodec(const QString& text);
KYB_EXPORT QString fromExportCodec(const char* text, int size);
KYB_EXPORT QString fromExportCodec(std::string text);

// A size of -1 means a NUL-terminated text.
KYB_EXPORT QByteArray toCodec(TextCodec_t codec, const QString& text);
KYB_EXPORT QString fromCodec(TextCodec_t codec, const char* text, int size);
KYB_EXPORT QString fromCodec(TextCodec_t codec, std::string text);

// "iso8859-1" or "utf-8"; empty for an unknown codec.
KYB_EXPORT TString getNameForCodec(TextCodec_t codec);
// The marker line that opens a text file, "# <defaultcodec>utf-8</defaultcodec>"
// (without line end); empty for an unknown codec.
KYB_EXPORT TString getCodecForLine(TextCodec_t codec);
// Whether the line is a codec marker line; if so, stores its codec.
KYB_EXPORT bool getCodecInLine(const char* line, TextCodec_t* codec);

} // namespace Kyb
