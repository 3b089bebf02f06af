#include "text_codec.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace vorlane {

namespace {

struct IconvCloser {
    void operator()(void *cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Iconv = std::unique_ptr<void, IconvCloser>;

Iconv openConverter(const std::string &to, const std::string &from) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    return Iconv(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Length of the UTF-8 sequence a lead byte starts; 1 for stray bytes.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Converts as far as it can; at every byte it cannot take, appends the
// replacement and skips `skip(position)` input bytes.
template <typename Skip>
std::string convert(iconv_t cd, std::string_view input, std::string_view replacement, Skip skip) {
    std::string out;
    char buffer[4096];
    std::size_t at = 0;
    while (at < input.size()) {
        char *in = const_cast<char *>(input.data() + at);
        std::size_t inLeft = input.size() - at;
        char *dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        at = input.size() - inLeft;
        if (rc != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        out.append(replacement);
        at += std::min(skip(at), input.size() - at);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::string decodeToUtf8(std::string_view bytes, std::string_view charset) {
    std::string from = charset.empty() ? "UTF-8" : std::string(charset);
    Iconv cd = openConverter("UTF-8", from);
    if (!cd)
        cd = openConverter("UTF-8", "UTF-8");
    return convert(static_cast<iconv_t>(cd.get()), bytes, "\xEF\xBF\xBD",
                   [](std::size_t) { return std::size_t{1}; });
}

std::string utf8ToGbk(std::string_view utf8) {
    Iconv cd = openConverter("GBK", "UTF-8");
    return convert(static_cast<iconv_t>(cd.get()), utf8, "?", [utf8](std::size_t at) {
        return sequenceLength(static_cast<unsigned char>(utf8[at]));
    });
}

std::string gbkToUtf8(std::string_view gbk) {
    return decodeToUtf8(gbk, "GBK");
}

std::string charsetOf(std::string_view contentType) {
    const std::string text = lower(contentType);
    std::size_t at = text.find("charset=");
    if (at == std::string::npos)
        return {};
    std::string value(contentType.substr(at + 8));
    value = value.substr(0, value.find(';'));
    std::erase_if(value, [](char c) { return c == '"' || c == '\'' || c == ' ' || c == '\t'; });
    return value;
}

} // namespace vorlane
