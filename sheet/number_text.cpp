/*
 * Formats a double as general-format decimal text. decompose rounds the magnitude to 15
 * significant digits through scientific to_chars and splits the result into a digit string and a
 * decimal exponent. appendNumberText then writes the sign and chooses fixed or scientific notation
 * from that exponent, and numberText returns the same text in a fresh string. Non-finite values
 * append nothing.
 */
#include "sheet/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vorlane::sheet {

namespace {

constexpr int kDigits = 15;

// The 15 rounded significant digits without trailing zeros, and the
// decimal exponent of the first one.
struct Decimal {
    char digits[kDigits + 1];
    int count;
    int exponent;
};

// With precision kDigits - 1, to_chars writes one digit before the point and 14 after, 15 in all.
// For example, 1234.5 gives "1.23450000000000e+03", which becomes digits "12345" and exponent 3.
Decimal decompose(double magnitude) {
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kDigits - 1);
    const std::string_view text(buf, res.ptr - buf); // d.dddddddddddddde+XX
    Decimal d{};
    const size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.')
            d.digits[d.count++] = c;
    // At least one digit is kept, so a value whose digits are all zeros after the first keeps its
    // first digit.
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    // The exponent is read from past the 'e' and any '+', because from_chars rejects a leading
    // plus sign.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    d.exponent);
    return d;
}

void appendScientific(std::string &out, const Decimal &d) {
    out += d.digits[0];
    if (d.count > 1) {
        out += '.';
        out.append(d.digits + 1, d.count - 1);
    }
    out += 'E';
    char buf[8];
    auto res = std::to_chars(buf, buf + sizeof buf, d.exponent);
    out.append(buf, res.ptr);
}

// Worked cases: digits "12345" with exponent 3 give whole 4 and "1234.5"; "15" with exponent -2
// gives "0.015"; "12" with exponent 5 gives "120000".
void appendFixed(std::string &out, const Decimal &d) {
    if (d.exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-d.exponent - 1), '0');
        out.append(d.digits, d.count);
        return;
    }
    const int whole = d.exponent + 1;
    if (d.count <= whole) {
        out.append(d.digits, d.count);
        out.append(static_cast<size_t>(whole - d.count), '0');
        return;
    }
    out.append(d.digits, whole);
    out += '.';
    out.append(d.digits + whole, d.count - whole);
}

} // namespace

void appendNumberText(std::string &out, double value) {
    if (!std::isfinite(value))
        return; // no cell holds these; read like an error value
    if (value == 0) {
        out += '0';
        return;
    }
    const Decimal d = decompose(std::fabs(value));
    if (value < 0)
        out += '-';
    // Exponent -5 (1E-5 and up) still prints fixed. Exponent 15 means 16 integer digits, so from
    // there on the text is scientific.
    if (d.exponent < -5 || d.exponent >= kDigits)
        appendScientific(out, d);
    else
        appendFixed(out, d);
}

std::string numberText(double value) {
    std::string out;
    appendNumberText(out, value);
    return out;
}

} // namespace vorlane::sheet
