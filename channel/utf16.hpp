#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane {

// UTF-8 <-> UTF-16 for the mailbox slots. Invalid UTF-8 bytes become U+FFFD;
// unpaired surrogates become U+FFFD on the way back.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Length of the longest prefix of at most maxUnits code units that does not end
// between the two halves of a surrogate pair.
std::size_t cutWithoutSplittingPair(std::u16string_view text, std::size_t maxUnits);

} // namespace vorlane
