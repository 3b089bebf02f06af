#pragma once
#include <cstddef>
#include <functional>
#include <iconv.h>
#include <string>
#include <string_view>

namespace vorlane {

// One iconv conversion between two character sets. Input it cannot take is
// replaced, never dropped silently and never an error: the result is always
// a complete text in the target set.
class TextConverter {
public:
    TextConverter(const std::string &to, const std::string &from);
    ~TextConverter();
    TextConverter(const TextConverter &) = delete;
    TextConverter &operator=(const TextConverter &) = delete;

    // False when iconv does not know one of the two sets.
    bool valid() const { return cd_ != kNone; }

    // How many input bytes to skip at an offset iconv refused.
    using Skip = std::function<std::size_t(std::size_t at)>;

    // Appends input converted; at each byte it cannot take, appends
    // replacement and skips skip(at) bytes (one byte when no skip is given).
    void append(std::string &out, std::string_view input, std::string_view replacement,
                const Skip &skip = {}) const;

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t cd_;
};

// U+FFFD as UTF-8, the replacement for bytes that do not decode.
inline constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

} // namespace vorlane
