#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vorlane::sheet {

using Bytes = std::span<const uint8_t>;

// Little-endian reads over a byte span. A read past the end yields zero
// and makes the reader fail for good, so a record's fields can be read in
// one go and checked once.
class ByteReader {
public:
    explicit ByteReader(Bytes data) : data_(data) {}

    uint8_t u8() { return static_cast<uint8_t>(take(1)); }
    uint16_t u16() { return static_cast<uint16_t>(take(2)); }
    uint32_t u32() { return static_cast<uint32_t>(take(4)); }
    double f64() {
        const uint64_t bits = take(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Bytes bytes(size_t n) {
        if (!need(n))
            return {};
        Bytes out = data_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    void skip(size_t n) {
        if (need(n))
            pos_ += n;
    }

    size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    bool ok() const { return !failed_; }

private:
    bool need(size_t n) {
        if (failed_ || data_.size() - pos_ < n) {
            failed_ = true;
            return false;
        }
        return true;
    }
    uint64_t take(size_t n) {
        if (!need(n))
            return 0;
        uint64_t value = 0;
        for (size_t i = 0; i < n; ++i)
            value |= uint64_t{data_[pos_ + i]} << (8 * i);
        pos_ += n;
        return value;
    }

    Bytes data_;
    size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace vorlane::sheet
