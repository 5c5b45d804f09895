#pragma once

#include <QString>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "QVAttributedString.h"

// Small text helpers shared by the whole program. A null QString is "none"; an operation on a
// none text answers false, 0, or none again.

// A new random (version 4) UUID: 36 characters, upper-case hex in groups 8-4-4-4-12 with hyphens.
QString createUUID();

// True for none and for a text of length 0; a text of blanks is not empty. The JSON form answers
// true for JSON null and for any value that is not a string.
bool isEmptyString(const QString &value);
bool isEmptyString(const nlohmann::json &value);
inline bool isEmptyString(const char *value) { return isEmptyString(QString::fromUtf8(value)); }

// Blank tests for texts that may come from JSON (same JSON rule as above).
bool isBlank(const QString &value);                 // none or length 0
bool isBlank(const nlohmann::json &value);
inline bool isBlank(const char *value) { return isBlank(QString::fromUtf8(value)); }
bool isJsonStringBlank(const QString &value);       // blank, or exactly "<null>"
bool isJsonStringBlank(const nlohmann::json &value);
inline bool isJsonStringBlank(const char *value) { return isJsonStringBlank(QString::fromUtf8(value)); }
// Both none, or both texts and equal code unit for code unit; false when exactly one is none
// (so none and "" differ).
bool equalEvenNil(const QString &a, const QString &b);
// Runs the isJsonStringBlank test and nothing else: the caller's value stays as it was.
void stripBlankJsonString(const QString &value);

// The text cut to at most `length` UTF-16 units, never between the two halves of a surrogate pair:
// a cut that would fall just after a high surrogate keeps one unit less. A shorter text (and none)
// comes back unchanged; a length of 0 or less gives an empty text.
QString stringByCuttingToLength(const QString &text, qsizetype length);

// Whether `other` occurs in `text`; false for an empty `other`.
bool containsString(const QString &text, const QString &other, bool caseSensitive = true);
// Whether `text` begins with `prefix`; false for an empty prefix.
bool startsWith(const QString &text, const QString &prefix, bool caseInsensitive);
// The text without leading and trailing white space and line breaks (Unicode separators, tab,
// CR, LF, VT, FF, NEL).
QString stringByTrimWhiteSpaceAndNewLine(const QString &text);
// The text without any of `characters` at either end.
QString stringByTrimmingCharacters(const QString &text, const QString &characters);
// Whether the whole text (not trimmed) is an address of the form local@host.tld with a final
// part of two to four letters.
bool isVaildEmail(const QString &text);
// Whether the text, white space around it ignored, is one decimal integer with an optional sign.
bool isIntegerNumber(const QString &text);
// MD5 of the text's UTF-8 bytes up to the first zero byte, as 32 lower-case hex digits.
QString md5(const QString &text);
// Percent-encodes the UTF-8 bytes of the text for a URL component: only A-Z, a-z, 0-9 and
// "-", ".", "_", "~" stay; every other byte becomes %XX with upper-case hex digits.
QString urlEncode(const QString &text);
QString stringByUrlEncoding(const QString &text);

// The text carrying the character attributes (font, colour, …) over its whole length and the
// paragraph style, when given, for all of it.
QVAttributedString attributedString(const QString &text, const QTextCharFormat &attributes,
                                    const std::optional<QTextBlockFormat> &paragraphStyle = std::nullopt);
// The height of the text laid out at `width`, wrapped, in the system font of `fontSize` pixels,
// with 5 points between lines when `withLineSpacing` is set; 0 for an empty text. Needs the GUI
// application (fonts).
double heightWithWidth(const QString &text, double width, int fontSize, bool withLineSpacing);
