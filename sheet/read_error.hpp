#pragma once

#include <string_view>
#include <utility>
#include <variant>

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

// A value or the reason there is none (std::expected arrives with C++23).
template <class T> class Expected {
public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(ReadError error) : state_(error) {}

    bool hasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T &value() & { return std::get<0>(state_); }
    const T &value() const & { return std::get<0>(state_); }
    T &&value() && { return std::get<0>(std::move(state_)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }

    ReadError error() const { return std::get<1>(state_); }

private:
    std::variant<T, ReadError> state_;
};

// Expected<void> stand-in for steps that yield nothing but may fail.
struct Done {};
using Status = Expected<Done>;
inline Status ok() {
    return Done{};
}

} // namespace vorlane::sheet
