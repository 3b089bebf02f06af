#include "quoted_text.hpp"

#include "base/gobject_ptr.hpp"
#include "base/script_string.hpp"

namespace vorlane::broadcast {

std::string quotedText(std::string_view text) {
    const GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    return scriptStringLiteral(valid.get());
}

} // namespace vorlane::broadcast
