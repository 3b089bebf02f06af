#include "broadcast/quoted_text.hpp"

#include "base/script_string.hpp"
#include "base/utf16.hpp"

namespace vorlane::broadcast {

std::string quotedText(std::string_view text) {
    return scriptStringLiteral(validUtf8(text));
}

} // namespace vorlane::broadcast
