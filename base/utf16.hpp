#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane {

// UTF-8 <-> UTF-16: the mailbox slots and the workbooks' texts. Invalid UTF-8 bytes become U+FFFD;
// unpaired surrogates become U+FFFD on the way back.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// The text with every invalid UTF-8 sequence (cut off, overlong, a surrogate,
// past U+10FFFF) replaced by U+FFFD; valid text comes back unchanged.
std::string validUtf8(std::string_view text);

// Bytes of the character at `at`: a whole sequence, or of a malformed one
// the bytes up to where it breaks off (at least one).
std::size_t utf8CharLength(std::string_view text, std::size_t at);
// The text cut after at most `chars` characters, never inside one.
std::string_view utf8PrefixOfChars(std::string_view text, std::size_t chars);

// Appends one code point as UTF-8; surrogates and values past U+10FFFF
// become U+FFFD.
void appendUtf8(std::string &out, char32_t code);
// Appends UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD.
void appendUtf16(std::string &out, std::u16string_view units);
// Appends Latin-1 bytes as UTF-8.
void appendLatin1(std::string &out, std::string_view bytes);

// Converts into a caller's buffer of `capacity` units, stopping before a unit
// that would not fit (a surrogate pair is never split); the units written.
std::size_t toUtf16Into(std::string_view utf8, char16_t *out, std::size_t capacity);

// Length of the longest prefix of at most maxUnits code units that does not end
// between the two halves of a surrogate pair.
std::size_t cutWithoutSplittingPair(std::u16string_view text, std::size_t maxUnits);

} // namespace vorlane
