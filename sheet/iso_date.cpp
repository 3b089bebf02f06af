/*
 * Turns ISO 8601 texts into spreadsheet day numbers: a date, a date with a clock time, a bare
 * clock time, or a duration. isoDayNumber trims blanks and picks a reader from the text's shape.
 * Each reader consumes from one shared Cursor, which must finish exactly at the end of the text.
 * Dates count from 1899-12-30 and keep the 1900 system's extra day. Clock times are fractions of a
 * day. Zones are checked but not applied, and durations add up weeks, days, hours, minutes and
 * seconds.
 */
#include "sheet/iso_date.hpp"

#include <charconv>
#include <cstdint>

namespace vorlane::sheet {

namespace {

// Reads the text left to right; any fault makes the whole text unreadable.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    bool take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    // Exactly `digits` decimal digits.
    std::optional<int> fixed(size_t digits) {
        // With too few characters left, or a non-digit, this fails without moving pos_.
        if (text_.size() - pos_ < digits)
            return std::nullopt;
        int value = 0;
        for (size_t i = 0; i < digits; ++i) {
            const char c = text_[pos_ + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        pos_ += digits;
        return value;
    }
    // A decimal number without sign or exponent ("12", "0.000", "59.99").
    std::optional<double> decimal() {
        const size_t start = pos_;
        while (pos_ < text_.size() &&
               ((text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '.'))
            ++pos_;
        // The number must start with a digit, so ".5" fails.
        if (pos_ == start || text_[start] == '.')
            return std::nullopt;
        double value = 0;
        const auto res = std::from_chars(text_.data() + start, text_.data() + pos_, value,
                                         std::chars_format::fixed);
        // "1.2.3" fails here, because from_chars stops before the second point.
        if (res.ec != std::errc() || res.ptr != text_.data() + pos_)
            return std::nullopt;
        return value;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so the leap day falls at the end of the year; 1970-01-01 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m is checked to be 1 to 12 before any call, which keeps the index inside kDays.
    return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

// The day number of a date: counted from 1899-12-30, except that the
// 1900 system holds a 29 February 1900 that never was, so the days
// before March 1900 are one lower.
std::optional<double> dateDays(Cursor &in) {
    const auto y = in.fixed(4);
    if (!y || !in.take('-'))
        return std::nullopt;
    const auto m = in.fixed(2);
    if (!m || *m < 1 || *m > 12 || !in.take('-'))
        return std::nullopt;
    const auto d = in.fixed(2);
    if (!d || *d < 1 || *d > daysInMonth(*y, *m))
        return std::nullopt;
    const int64_t days = daysFromCivil(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d)) -
                         daysFromCivil(1899, 12, 30);
    // For example, 1900-01-01 lies 2 days after the base and gives 1, and 1900-03-01 lies 61 days
    // after it and stays 61.
    return static_cast<double>(days >= 2 && days < 61 ? days - 1 : days);
}

// hh:mm[:ss[.fff]] as a fraction of a day.
std::optional<double> clockDays(Cursor &in) {
    const auto h = in.fixed(2);
    // Hours up to 24 are accepted, so 24:00 gives 1.0.
    if (!h || *h > 24 || !in.take(':'))
        return std::nullopt;
    const auto m = in.fixed(2);
    if (!m || *m > 59)
        return std::nullopt;
    double seconds = 0;
    if (in.take(':')) {
        const auto s = in.decimal();
        // The bound of 61 leaves room for a leap second; 12:30:30 gives 45030/86400.
        if (!s || *s >= 61)
            return std::nullopt;
        seconds = *s;
    }
    return (*h * 3600.0 + *m * 60.0 + seconds) / 86400.0;
}

// Z, +hh:mm, -hhmm or nothing.
bool zone(Cursor &in) {
    if (in.take('Z'))
        return true;
    // No sign means no zone, which is accepted.
    if (!in.take('+') && !in.take('-'))
        return true;
    if (!in.fixed(2))
        return false;
    // The colon is optional, so both +08:00 and -0800 pass; the offset is not added to the day
    // number.
    in.take(':');
    return in.fixed(2).has_value();
}

// PnW, or PnDTnHnMnS with any of the parts; years and months have no
// fixed length in days and are not read.
std::optional<double> durationDays(Cursor &in) {
    const bool negative = in.take('-');
    if (!in.take('P'))
        return std::nullopt;
    double days = 0;
    bool any = false;
    bool time = false;
    while (!in.atEnd()) {
        // T may appear once, and it switches the units from W and D to H, M and S. An M before T
        // would be months and is refused. For example, "P1DT12H" gives 1.5.
        if (!time && in.take('T')) {
            time = true;
            continue;
        }
        const auto n = in.decimal();
        if (!n)
            return std::nullopt;
        const char unit = in.peek();
        double scale = 0;
        if (!time && unit == 'W')
            scale = 7;
        else if (!time && unit == 'D')
            scale = 1;
        else if (time && unit == 'H')
            scale = 1.0 / 24;
        else if (time && unit == 'M')
            scale = 1.0 / 1440;
        else if (time && unit == 'S')
            scale = 1.0 / 86400;
        else
            return std::nullopt;
        // peek only looked at the unit, so it is consumed here.
        in.take(unit);
        days += *n * scale;
        any = true;
    }
    // "P" or "PT" alone hold no value and fail.
    if (!any)
        return std::nullopt;
    return negative ? -days : days;
}

} // namespace

std::optional<double> isoDayNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    Cursor in(text);
    std::optional<double> days;
    // A leading P or -P means a duration, a colon third ("12:30") means a clock time, and anything
    // else must start with a date.
    if (text.front() == 'P' || text.starts_with("-P")) {
        days = durationDays(in);
    } else if (text.size() >= 5 && text[2] == ':') {
        days = clockDays(in);
        if (days && !zone(in))
            return std::nullopt;
    } else {
        days = dateDays(in);
        // A date may be followed by T or a single space, then a clock time and an optional zone.
        if (days && (in.take('T') || in.take(' '))) {
            const auto clock = clockDays(in);
            if (!clock || !zone(in))
                return std::nullopt;
            *days += *clock;
        }
    }
    // Any text left after a valid value fails the whole text.
    if (!days || !in.atEnd())
        return std::nullopt;
    return days;
}

} // namespace vorlane::sheet
