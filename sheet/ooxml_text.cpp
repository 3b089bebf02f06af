/*
 * Decodes text and cell references as they are stored in xlsx XML. appendUnescapedText turns runs
 * of "_xHHHH_" escapes back into UTF-8 through the UTF-16 code units they name. parseCellRef and
 * parseRowNumber turn A1-style references into 0-based indices within the sheet limits.
 */
#include "sheet/ooxml_text.hpp"

#include "base/utf16.hpp"

#include <charconv>

namespace vorlane::sheet {

namespace {

// The code unit of an escape starting at pos, if one starts there.
std::optional<char16_t> escapeAt(std::string_view text, size_t pos) {
    // An escape needs seven characters: "_x", four hex digits and "_".
    if (text.size() - pos < 7 || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_')
        return std::nullopt;
    unsigned value = 0;
    const char *first = text.data() + pos + 2;
    auto res = std::from_chars(first, first + 4, value, 16);
    // The parse must consume exactly the four characters, so "_x12g4_" or "_x-123_" is not an
    // escape.
    if (res.ec != std::errc() || res.ptr != first + 4)
        return std::nullopt;
    return static_cast<char16_t>(value);
}

} // namespace

void appendUnescapedText(std::string &out, std::string_view stored) {
    size_t done = 0;
    for (size_t pos = stored.find("_x"); pos != std::string_view::npos;
         pos = stored.find("_x", pos)) {
        std::u16string units;
        size_t end = pos;
        // Adjacent escapes are gathered into one unit string, so a surrogate pair written as two
        // escapes reaches appendUtf16 together.
        while (auto unit = escapeAt(stored, end)) {
            units += *unit;
            end += 7;
        }
        // A "_x" that does not begin a valid escape stays in the text, and the search resumes one
        // character later.
        if (units.empty()) {
            ++pos;
            continue;
        }
        // done marks the start of stored text not yet copied, so the text between escapes is
        // appended once.
        out.append(stored.substr(done, pos - done));
        appendUtf16(out, units);
        done = pos = end;
    }
    out.append(stored.substr(done));
}

std::optional<CellRef> parseCellRef(std::string_view ref) {
    uint32_t col = 0;
    size_t i = 0;
    // Letters are read case-insensitively, at most four of them. For example, "B12" gives col 2
    // and then row text "12".
    for (; i < ref.size() && i < 4; ++i) {
        char c = ref[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + static_cast<uint32_t>(c - 'A' + 1);
    }
    // No letters, or a column past XFD (16384), is rejected. A fifth letter fails later, as part
    // of the row text.
    if (i == 0 || col > kXlsxColumns)
        return std::nullopt;
    const auto row = parseRowNumber(ref.substr(i));
    if (!row)
        return std::nullopt;
    return CellRef{*row, col - 1};
}

std::optional<uint32_t> parseRowNumber(std::string_view number) {
    uint32_t row = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), row);
    // Row 0 is rejected because rows are 1-based. Signs, spaces and any trailing characters make
    // the parse fail.
    if (number.empty() || res.ec != std::errc() || res.ptr != number.data() + number.size() ||
        row == 0 || row > kXlsxRows)
        return std::nullopt;
    return row - 1;
}

} // namespace vorlane::sheet
