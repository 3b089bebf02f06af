#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane {

// UTF-8 <-> UTF-16 for the mailbox slots. Invalid UTF-8 bytes become U+FFFD;
// unpaired surrogates become U+FFFD on the way back.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Converts into a caller's buffer of `capacity` units, stopping before a unit
// that would not fit (a surrogate pair is never split); the units written.
std::size_t toUtf16Into(std::string_view utf8, char16_t *out, std::size_t capacity);

// Length of the longest prefix of at most maxUnits code units that does not end
// between the two halves of a surrogate pair.
std::size_t cutWithoutSplittingPair(std::u16string_view text, std::size_t maxUnits);

} // namespace vorlane
