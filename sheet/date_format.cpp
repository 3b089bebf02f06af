#include "sheet/date_format.hpp"

#include <cctype>

namespace vorlane::sheet {

bool isDateFormatId(uint32_t id) {
    // 14-22, 45 and 47 everywhere (46 is "[h]:mm:ss", a duration); 27-36
    // and 50-58 are the built-in date formats of the East Asian editions.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || id == 45 || id == 47 ||
           (id >= 50 && id <= 58);
}

bool isDateFormatCode(std::string_view code) {
    bool date = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
        switch (c) {
        case '"': // literal text
            i = code.find('"', i + 1);
            if (i == std::string_view::npos)
                return false;
            break;
        case '\\': // escaped character
        case '_':  // space as wide as the next character
        case '*':  // fill character
            ++i;
            break;
        case '[': { // colour, condition or locale; [h], [m], [s] are elapsed time
            const size_t close = code.find(']', i);
            if (close == std::string_view::npos)
                return false;
            const char first =
                static_cast<char>(std::tolower(static_cast<unsigned char>(code[i + 1])));
            if (first == 'h' || first == 'm' || first == 's')
                return false; // elapsed time: a duration, whatever else it shows
            i = close;
            break;
        }
        case 'y':
        case 'm':
        case 'd':
        case 'h':
        case 's':
            date = true;
            break;
        default:
            break;
        }
    }
    return date;
}

} // namespace vorlane::sheet
