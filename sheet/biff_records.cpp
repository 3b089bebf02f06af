/*
 * Splits a BIFF workbook stream into records and reads data that runs on into CONTINUE records.
 * RecordReader walks the 4-byte headers. withContinues collects a payload together with the
 * CONTINUE payloads right after it. ContinuedReader then reads those segments as one stream, and
 * inside a text it reads the width flag again at each segment boundary.
 */
#include "sheet/biff_records.hpp"

#include <algorithm>

namespace vorlane::sheet {

std::optional<Record> RecordReader::next() {
    // The size test keeps stream_.size() - 4 from wrapping; when a header no longer fits, the walk
    // ends.
    if (stream_.size() < 4 || pos_ > stream_.size() - 4)
        return std::nullopt;
    const uint16_t type = static_cast<uint16_t>(stream_[pos_] | (stream_[pos_ + 1] << 8));
    const size_t length = static_cast<size_t>(stream_[pos_ + 2] | (stream_[pos_ + 3] << 8));
    // A length that runs past the stream also ends the walk; pos_ stays at that header, so a
    // cut-off record is never returned.
    if (length > stream_.size() - pos_ - 4)
        return std::nullopt;
    Record record{type, stream_.subspan(pos_ + 4, length)};
    // For example, a record at offset 0 with length 10 moves pos_ to 14.
    pos_ += 4 + length;
    return record;
}

std::optional<uint16_t> RecordReader::peekType() const {
    if (stream_.size() < 4 || pos_ > stream_.size() - 4)
        return std::nullopt;
    return static_cast<uint16_t>(stream_[pos_] | (stream_[pos_ + 1] << 8));
}

std::vector<Bytes> withContinues(Bytes first, RecordReader &reader) {
    std::vector<Bytes> segments{first};
    while (reader.peekType() == biff::kContinue)
        segments.push_back(reader.next()->data);
    return segments;
}

bool ContinuedReader::advance() {
    // Passes over empty segments as well; running out of segments fails the reader for good.
    while (!failed_ && pos_ >= segments_[seg_].size()) {
        if (seg_ + 1 >= segments_.size()) {
            failed_ = true;
            return false;
        }
        ++seg_;
        pos_ = 0;
    }
    return !failed_;
}

uint8_t ContinuedReader::u8() {
    // With no segments or no bytes left, this returns zero and sets failed_, as ByteReader does.
    if (failed_ || segments_.empty() || !advance()) {
        failed_ = true;
        return 0;
    }
    return segments_[seg_][pos_++];
}

void ContinuedReader::skip(size_t n) {
    while (n > 0 && !failed_ && !segments_.empty()) {
        if (pos_ >= segments_[seg_].size() && !advance())
            return;
        // Moves only as far as this segment allows, then loops into the next: skip(10) with 4
        // bytes left takes 4 here and 6 from the next segment.
        const size_t step = std::min(n, segments_[seg_].size() - pos_);
        pos_ += step;
        n -= step;
    }
    // Any n still left means the segments ran out.
    if (n > 0)
        failed_ = true;
}

void ContinuedReader::chars(std::u16string &out, size_t count, bool wide) {
    if (segments_.empty()) {
        failed_ = failed_ || count > 0;
        return;
    }
    while (count > 0 && !failed_) {
        if (pos_ >= segments_[seg_].size()) {
            if (seg_ + 1 >= segments_.size()) {
                failed_ = true;
                return;
            }
            ++seg_;
            pos_ = 0;
            // The first byte of the new segment states the width again; reading it through u8 also
            // moves pos_ past it.
            wide = (u8() & 0x01) != 0;
            continue;
        }
        const Bytes here = current();
        const size_t width = wide ? 2 : 1;
        // Only whole characters that fit in this segment are taken: 5 bytes of wide text give 2
        // characters and leave one byte.
        const size_t n = std::min(count, here.size() / width);
        if (n == 0) { // half a wide character left: malformed
            failed_ = true;
            return;
        }
        const size_t at = out.size();
        out.resize(at + n);
        char16_t *units = out.data() + at;
        if (wide)
            for (size_t i = 0; i < n; ++i)
                units[i] = static_cast<char16_t>(here[2 * i] | (here[2 * i + 1] << 8));
        else
            for (size_t i = 0; i < n; ++i)
                units[i] = here[i];
        pos_ += n * width;
        count -= n;
    }
}

} // namespace vorlane::sheet
