#pragma once
#include <type_traits>
#include <utility>
#include <variant>

namespace vorlane {

// The error of an Expected, spelled out where the value and the error have
// the same type.
template <class E> struct Unexpected { E error; };
template <class E> Unexpected<std::decay_t<E>> unexpected(E &&error) {
    return {std::forward<E>(error)};
}

// A value or the reason there is none (std::expected arrives with C++23).
// Failures that are expected travel as values; exceptions stay for what
// ends a handler.
template <class T, class E> class Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) requires(!std::is_same_v<T, E>)
        : state_(std::in_place_index<1>, std::move(error)) {}
    Expected(Unexpected<E> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool hasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T &value() & { return std::get<0>(state_); }
    const T &value() const & { return std::get<0>(state_); }
    T &&value() && { return std::get<0>(std::move(state_)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }

    const E &error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// Expected<void> stand-in for steps that yield nothing but may fail.
struct Done {};

} // namespace vorlane
