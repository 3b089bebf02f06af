/*
 * Wraps one iconv descriptor; append converts in rounds through a 4096-byte buffer, resets the
 * shift state before use and after each bad sequence, and flushes any closing shift sequence at
 * the end. An invalid descriptor makes append do nothing.
 */
#include "base/text_converter.hpp"

#include <algorithm>
#include <cerrno>

namespace vorlane {

TextConverter::TextConverter(const std::string &to, const std::string &from)
    : cd_(iconv_open(to.c_str(), from.c_str())) {}

TextConverter::~TextConverter() {
    if (valid())
        iconv_close(cd_);
}

void TextConverter::append(std::string &out, std::string_view input, std::string_view replacement,
                           const Skip &skip) const {
    if (!valid())
        return;
    // Clears shift state left by an earlier call, since every append shares this one descriptor.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[4096];
    std::size_t at = 0;
    while (at < input.size()) {
        char *in = const_cast<char *>(input.data() + at);
        std::size_t inLeft = input.size() - at;
        char *dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        at = input.size() - inLeft;
        // E2BIG only means the buffer filled; the next round goes on from the new offset.
        if (rc != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        // An invalid or cut-off sequence: mark it and go on after it.
        out.append(replacement);
        // At least one byte and at most the bytes left are skipped, so a skip of 0 still advances
        // and a large one stops at the end of the input.
        at += std::min(skip ? std::max<std::size_t>(skip(at), 1) : 1, input.size() - at);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char *dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
}

} // namespace vorlane
