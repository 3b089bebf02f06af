/*
 * Maps each ReadError to a short English phrase for logs and tests.
 */
#include "sheet/read_error.hpp"

namespace vorlane::sheet {

std::string_view describe(ReadError error) {
    switch (error) {
    case ReadError::CannotOpen:
        return "the file cannot be read";
    case ReadError::TooLarge:
        return "the workbook is larger than the size cap";
    case ReadError::UnknownFormat:
        return "not an Excel workbook";
    case ReadError::Corrupt:
        return "the workbook is damaged";
    case ReadError::Encrypted:
        return "the workbook is password-protected";
    case ReadError::NoWorksheet:
        return "the workbook has no worksheet";
    }
    // This is reached only by a value outside the enumerators, for example one produced by a cast.
    return "unknown error";
}

} // namespace vorlane::sheet
