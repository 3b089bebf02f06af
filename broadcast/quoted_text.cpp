#include "quoted_text.hpp"

#include "platform/callback_script.hpp"

#include <glib.h>

namespace vorlane::broadcast {

std::string quotedText(std::string_view text) {
    gchar *valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string literal = scriptStringLiteral(valid);
    g_free(valid);
    return literal;
}

} // namespace vorlane::broadcast
