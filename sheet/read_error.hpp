#pragma once

#include "base/expected.hpp"

#include <string_view>

namespace vorlane::sheet {

// Why a workbook could not be loaded. The page only ever sees -1; the
// code is for tests and for the error log.
enum class ReadError {
    CannotOpen,    // the file could not be opened or read
    TooLarge,      // the file or its inflated parts exceed the size cap
    UnknownFormat, // neither a compound document nor a zip package
    Corrupt,       // the container or the records are malformed
    Encrypted,     // password-protected workbook
    NoWorksheet,   // the workbook has no worksheet to read
};

std::string_view describe(ReadError error);

template <class T> using Expected = vorlane::Expected<T, ReadError>;
using vorlane::Done;
using Status = Expected<Done>;
inline Status ok() {
    return Done{};
}

} // namespace vorlane::sheet
