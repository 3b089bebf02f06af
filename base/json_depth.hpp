#pragma once
#include <cstddef>
#include <string_view>

namespace vorlane {

// Whether the arrays and objects of a JSON text nest no deeper than limit.
// Checked before a recursive parser sees outside text, so a hostile text of
// a hundred thousand brackets cannot exhaust the stack. Brackets inside
// strings do not count.
inline bool jsonNestingWithin(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

} // namespace vorlane
