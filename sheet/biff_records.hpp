#pragma once

#include "sheet/byte_reader.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vorlane::sheet {

namespace biff {
// Excel 2.x records (cells carry 3 bytes of attributes, not an XF index).
constexpr uint16_t kInteger2 = 0x0002;
constexpr uint16_t kNumber2 = 0x0003;
constexpr uint16_t kLabel2 = 0x0004;
constexpr uint16_t kBoolErr2 = 0x0005;
constexpr uint16_t kString2 = 0x0007;
constexpr uint16_t kBof2 = 0x0009;
constexpr uint16_t kFormat2 = 0x001E; // Excel 2.x and 3.0
constexpr uint16_t kXf2 = 0x0043;
// Excel 3.0 and 4.0.
constexpr uint16_t kFormula3 = 0x0206;
constexpr uint16_t kBof3 = 0x0209;
constexpr uint16_t kXf3 = 0x0243;
constexpr uint16_t kFormula4 = 0x0406; // also written by some later producers
constexpr uint16_t kBof4 = 0x0409;
constexpr uint16_t kXf4 = 0x0443;

constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kBof = 0x0809;
} // namespace biff

struct Record {
    uint16_t type;
    Bytes data;
};

// Walks the records of a workbook stream: 16-bit type, 16-bit length,
// payload. Stops at the end of the stream or at a cut-off record.
class RecordReader {
public:
    RecordReader(Bytes stream, size_t offset) : stream_(stream), pos_(offset) {}

    std::optional<Record> next();
    // Where the next record starts.
    size_t position() const { return pos_; }
    // The type of the record next() would return, without moving.
    std::optional<uint16_t> peekType() const;

private:
    Bytes stream_;
    size_t pos_;
};

// Reads across a record and the CONTINUE records after it, as the long
// texts of the shared string table and of STRING records are stored.
// Fails like ByteReader: zeros after the end, ok() false for good.
class ContinuedReader {
public:
    explicit ContinuedReader(std::vector<Bytes> segments) : segments_(std::move(segments)) {}

    uint8_t u8();
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint32_t u32() { return u16() | (uint32_t{u16()} << 16); }
    void skip(size_t n);

    // count characters, stored as 16-bit units (wide) or as their low
    // bytes. Where the characters cross into the next record, that record
    // opens with a byte that says again which of the two follows.
    void chars(std::u16string &out, size_t count, bool wide);

    bool ok() const { return !failed_; }

private:
    bool advance(); // to the next segment with bytes left
    Bytes current() const { return segments_[seg_].subspan(pos_); }

    std::vector<Bytes> segments_;
    size_t seg_ = 0;
    size_t pos_ = 0;
    bool failed_ = false;
};

// The payload of the record at reader's position and of every CONTINUE
// record right after it.
std::vector<Bytes> withContinues(Bytes first, RecordReader &reader);

} // namespace vorlane::sheet
