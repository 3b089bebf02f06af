/*
 * Decodes BIFF texts into UTF-8. BiffText::read handles a text inside one record, readContinued
 * handles one that may span CONTINUE records, and readSharedStrings fills the StringPool from the
 * SST. BIFF5 texts are bytes decoded by the workbook's CodePageDecoder. In BIFF8 a flag byte comes
 * first, and its low bit chooses 16-bit units over single low bytes.
 */
#include "sheet/biff_strings.hpp"

#include "base/utf16.hpp"

namespace vorlane::sheet {

namespace {

// Bits of a BIFF8 string's flag byte: 16-bit units, a phonetic block after the text, and
// formatting runs after the text.
constexpr uint8_t kHighByte = 0x01;
constexpr uint8_t kExtSt = 0x04;
constexpr uint8_t kRichSt = 0x08;

} // namespace

bool BiffText::read(ByteReader &in, size_t countBytes, std::string &out) const {
    // In BIFF5 no flag byte follows, and the count is bytes of the code page.
    const size_t count = countBytes == 1 ? in.u8() : in.u16();
    if (!biff8) {
        const Bytes raw = in.bytes(count);
        if (in.ok())
            codePage.append(out, raw);
        return in.ok();
    }
    const bool wide = (in.u8() & kHighByte) != 0;
    // A wide text of 3 characters takes 6 bytes; when the record is too short the reader fails and
    // nothing is appended.
    const Bytes raw = in.bytes(wide ? 2 * count : count);
    if (!in.ok())
        return false;
    if (wide) {
        std::u16string units(count, u'\0');
        for (size_t i = 0; i < count; ++i)
            units[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        appendUtf16(out, units);
    } else {
        // Compressed text holds each character's low byte, so it maps one to one onto Latin-1.
        appendLatin1(out, std::string_view(reinterpret_cast<const char *>(raw.data()), raw.size()));
    }
    return true;
}

bool BiffText::readContinued(std::vector<Bytes> segments, std::string &out) const {
    if (!biff8) {
        // A BIFF5 STRING is read from its first segment only, with a 2-byte count.
        ByteReader in(segments.front());
        return read(in, 2, out);
    }
    ContinuedReader in(std::move(segments));
    const size_t count = in.u16();
    const bool wide = (in.u8() & kHighByte) != 0;
    std::u16string units;
    in.chars(units, count, wide);
    if (!in.ok())
        return false;
    appendUtf16(out, units);
    return true;
}

size_t readSharedStrings(std::vector<Bytes> segments, StringPool &pool) {
    ContinuedReader in(std::move(segments));
    in.u32(); // total references, not needed
    const uint32_t unique = in.u32();
    std::u16string units;
    std::string text;
    size_t count = 0;
    // Ends at the declared count or at the first failure. A damaged string breaks out before being
    // added, so count is the number of strings pooled.
    for (; count < unique && in.ok(); ++count) {
        const size_t chars = in.u16();
        const uint8_t flags = in.u8();
        const size_t runs = (flags & kRichSt) ? in.u16() : 0;
        const size_t phonetic = (flags & kExtSt) ? in.u32() : 0;
        units.clear();
        in.chars(units, chars, (flags & kHighByte) != 0);
        // The run and phonetic sizes are read before the characters but stored after them; each
        // run is 4 bytes, and skipping both reaches the next string.
        in.skip(runs * 4); // formatting runs
        in.skip(phonetic); // phonetic guide
        if (!in.ok())
            break;
        text.clear();
        appendUtf16(text, units);
        pool.add(text);
    }
    return count;
}

} // namespace vorlane::sheet
