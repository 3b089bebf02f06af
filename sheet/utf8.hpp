#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane::sheet {

void appendUtf8(std::string &out, char32_t code);
// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
void appendUtf16(std::string &out, std::u16string_view units);
// Latin-1 bytes (the compressed form of BIFF8 texts) to UTF-8.
void appendLatin1(std::string &out, std::string_view bytes);

} // namespace vorlane::sheet
