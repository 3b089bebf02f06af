/*
 * Reads the first worksheet of a BIFF record stream: either the Excel 5/97-2003 stream inside a
 * compound document or the bare Excel 2.x-4.0 stream. A first pass over the globals collects the
 * code page, the date mode, each XF's number format, the shared strings and where the first
 * worksheet starts. SheetReader then walks that worksheet's records into the Worksheet, using the
 * globals to tell which numbers are dates to shift under the 1904 mode. Both paths refuse the
 * sheet as TooLarge when a limit overflowed, and both call finish() before returning it.
 */
#include "sheet/xls_reader.hpp"

#include "sheet/biff_records.hpp"
#include "sheet/biff_strings.hpp"
#include "sheet/code_page.hpp"
#include "sheet/date_format.hpp"
#include "sheet/ole_stream.hpp"

#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vorlane::sheet {

namespace {

constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kBiff5 = 0x0500;
constexpr uint16_t kWorksheetBof = 0x0010;
constexpr uint8_t kWorksheetType = 0x00;

// What the workbook globals say about reading the sheets.
struct Globals {
    // Sets BiffText's text form and the FORMAT length width: 2 bytes when set, 1 byte otherwise.
    bool biff8 = true;
    bool biff2 = false; // Excel 2.x cell records
    uint16_t codePage = 1252;
    bool date1904 = false;
    // When false, only FORMAT records found in the file decide whether a format is a date.
    bool builtinFormats = true;               // Excel 2.x-4.0 store every format
    std::vector<uint16_t> xfFormat;           // number format of each XF
    std::unordered_map<uint16_t, bool> dates; // custom formats: is it a date
    // Only the first BOUNDSHEET of worksheet type is kept.
    std::optional<uint32_t> firstSheet;       // stream offset of its BOF

    // A custom format read from the file overrides the built-in meaning of its id.
    bool isDateFormat(uint16_t format) const {
        const auto custom = dates.find(format);
        if (custom != dates.end())
            return custom->second;
        return builtinFormats && isDateFormatId(format);
    }
    bool isDateXf(uint16_t xf) const { return xf < xfFormat.size() && isDateFormat(xfFormat[xf]); }
};

// Nothing for a record that is not a BOF or is too short for version and type, so bofType can read
// both fields afterwards.
std::optional<uint16_t> bofVersion(const Record &record) {
    if (record.type != biff::kBof || record.data.size() < 4)
        return std::nullopt;
    ByteReader in(record.data);
    return in.u16();
}

uint16_t bofType(const Record &record) {
    ByteReader in(record.data);
    in.u16();
    return in.u16();
}

void readFormat(const Record &record, const Globals &globals, const BiffText &text,
                std::unordered_map<uint16_t, bool> &dates) {
    ByteReader in(record.data);
    const uint16_t id = in.u16();
    std::string code;
    // A FORMAT whose code cannot be read is not recorded, so its id falls back to the built-in
    // check.
    if (text.read(in, globals.biff8 ? 2 : 1, code))
        dates[id] = isDateFormatCode(code);
}

void readBoundSheet(const Record &record, Globals &globals) {
    ByteReader in(record.data);
    const uint32_t offset = in.u32();
    in.u8(); // visibility: hidden sheets still count
    const uint8_t type = in.u8();
    // A truncated record is ignored rather than taken as an offset.
    if (in.ok() && type == kWorksheetType && !globals.firstSheet)
        globals.firstSheet = offset;
}

// The globals substream, from the stream's first BOF to its EOF. The
// shared strings go into the sheet's pool.
Expected<Globals> readGlobals(RecordReader &records, Worksheet &sheet) {
    const auto bof = records.next();
    const auto version = bof ? bofVersion(*bof) : std::nullopt;
    // Only a BIFF5 or BIFF8 BOF is accepted; the older streams go through readOldGlobals.
    if (!version || (*version != kBiff8 && *version != kBiff5))
        return ReadError::UnknownFormat;
    Globals globals;
    globals.biff8 = *version == kBiff8;
    // Decodes FORMAT texts. It starts as a default decoder and is replaced once a readable
    // CODEPAGE record arrives, so formats read before that record use the default.
    std::unique_ptr<CodePageDecoder> decoder = std::make_unique<CodePageDecoder>();
    while (const auto record = records.next()) {
        ByteReader in(record->data);
        switch (record->type) {
        case biff::kEof:
            return globals;
        case biff::kFilePass:
            // Nothing after kFilePass is parsed; the file is refused.
            return ReadError::Encrypted;
        case biff::kCodePage:
            globals.codePage = in.u16();
            if (in.ok())
                decoder = std::make_unique<CodePageDecoder>(globals.codePage);
            break;
        case biff::kDateMode:
            globals.date1904 = in.u16() == 1;
            break;
        case biff::kFormat:
            readFormat(*record, globals, BiffText{globals.biff8, *decoder}, globals.dates);
            break;
        case biff::kXf:
            in.u16(); // font
            // XFs are numbered in the order they are read, so this vector's index is the XF index
            // that cell records carry.
            globals.xfFormat.push_back(in.u16());
            break;
        case biff::kBoundSheet:
            readBoundSheet(*record, globals);
            break;
        case biff::kSst:
            // Only the first SST of a BIFF8 file fills the pool, keeping pool ids equal to
            // shared-string indexes; the CONTINUE records after it are taken along.
            if (globals.biff8 && sheet.strings().size() == 0)
                readSharedStrings(withContinues(record->data, records), sheet.strings());
            break;
        default:
            break;
        }
    }
    return ReadError::Corrupt; // no EOF
}

// An RK holds a number in its top 30 bits plus two flags. With bit 1 set, the top 30 bits are a
// signed integer; otherwise they become the top of a double's high word, with every other bit
// zero. Bit 0 divides the result by 100. Example: 1234 stored as (1234 << 2) | 3 = 4939 reads as
// 4939 >> 2 = 1234, then 12.34.
double rkValue(uint32_t rk) {
    double value;
    if (rk & 0x02) {
        value = static_cast<int32_t>(rk) >> 2;
    } else {
        const uint64_t bits = uint64_t{rk & 0xFFFFFFFCu} << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// Reads the cell records of one worksheet substream.
class SheetReader {
public:
    SheetReader(const Globals &globals, Worksheet &sheet)
        : globals_(globals), decoder_(globals.codePage), text_{globals.biff8, decoder_},
          sheet_(sheet) {}

    void read(RecordReader &records) {
        // Records inside a nested BOF..EOF pair are skipped; the sheet ends at the EOF that brings
        // depth back to 0.
        int depth = 1; // embedded charts bring their own BOF..EOF
        while (const auto record = records.next()) {
            if (record->type == biff::kBof) {
                ++depth;
            } else if (record->type == biff::kEof) {
                if (--depth == 0)
                    return;
            } else if (depth == 1) {
                cell(*record, records);
            }
        }
    }

private:
    void number(uint32_t row, uint16_t col, uint16_t xf, double value) {
        numberAs(row, col, globals_.date1904 && globals_.isDateXf(xf), value);
    }
    void numberAs(uint32_t row, uint16_t col, bool shiftedDate, double value) {
        // Only numbers in a date format of a 1904 workbook are moved by kDays1904.
        if (shiftedDate)
            value += kDays1904;
        sheet_.setNumber(row, col, value);
    }

    void cell(const Record &record, RecordReader &records);
    bool cell2(const Record &record);
    void formula(uint16_t row, uint16_t col, bool shiftedDate, ByteReader &in);

    const Globals &globals_;
    CodePageDecoder decoder_;
    BiffText text_;
    Worksheet &sheet_;
    // Row and column of a formula whose text result comes in the next STRING record; a value
    // record read in between drops it.
    std::optional<std::pair<uint16_t, uint16_t>> pendingString_; // formula awaiting STRING
    std::string scratch_;
};

void SheetReader::cell(const Record &record, RecordReader &records) {
    if (globals_.biff2 && cell2(record))
        return;
    ByteReader in(record.data);
    // A STRING fills the pending formula cell, with its CONTINUE records joined; a STRING with
    // nothing pending is dropped.
    if (record.type == biff::kString) {
        scratch_.clear();
        if (pendingString_ && text_.readContinued(withContinues(record.data, records), scratch_))
            sheet_.setText(pendingString_->first, pendingString_->second, scratch_);
        pendingString_.reset();
        return;
    }
    // Returning before the reset lets a pending formula text survive stray CONTINUE records.
    if (record.type == biff::kContinue)
        return;
    const uint16_t row = in.u16();
    const uint16_t col = in.u16();
    switch (record.type) {
    case biff::kLabelSst: {
        in.u16();
        const uint32_t index = in.u32();
        // An index past the pool is skipped, and so is every index when no SST was read.
        if (in.ok() && index < sheet_.strings().size())
            sheet_.setTextId(row, col, index);
        break;
    }
    case biff::kLabel:
    case biff::kRString:
        in.u16();
        scratch_.clear();
        if (text_.read(in, 2, scratch_))
            sheet_.setText(row, col, scratch_);
        break;
    case biff::kRk: {
        const uint16_t xf = in.u16();
        const uint32_t rk = in.u32();
        if (in.ok())
            number(row, col, xf, rkValue(rk));
        break;
    }
    case biff::kMulRk:
        // row, first column, (xf, rk) per cell, last column
        for (uint16_t c = col; in.remaining() >= 8; ++c) {
            const uint16_t xf = in.u16();
            number(row, c, xf, rkValue(in.u32()));
        }
        break;
    case biff::kNumber: {
        const uint16_t xf = in.u16();
        const double value = in.f64();
        if (in.ok())
            number(row, col, xf, value);
        break;
    }
    case biff::kBoolErr: {
        in.u16();
        const uint8_t value = in.u8();
        const uint8_t isError = in.u8();
        // An error cell keeps only its kind, not the error's code.
        if (in.ok() && isError)
            sheet_.setError(row, col);
        else if (in.ok())
            sheet_.setBoolean(row, col, value != 0);
        break;
    }
    case biff::kFormula:
    case biff::kFormula3:
    case biff::kFormula4: {
        const uint16_t xf = in.u16();
        formula(row, col, globals_.date1904 && globals_.isDateXf(xf), in);
        return; // keeps a pending text result
    }
    default:
        return;
    }
    // Reached only for the value records handled above, each of which cancels a formula text still
    // waiting for its STRING.
    pendingString_.reset();
}

// The cell records of Excel 2.x, whose 3 attribute bytes hold the number
// format's index in the second byte. False for a record it does not know.
bool SheetReader::cell2(const Record &record) {
    ByteReader in(record.data);
    if (record.type == biff::kString2) {
        scratch_.clear();
        if (pendingString_ && text_.read(in, 1, scratch_))
            sheet_.setText(pendingString_->first, pendingString_->second, scratch_);
        pendingString_.reset();
        return true;
    }
    // Any other type falls through to the BIFF5/8 handling in cell().
    if (record.type != biff::kInteger2 && record.type != biff::kNumber2 &&
        record.type != biff::kLabel2 && record.type != biff::kBoolErr2 &&
        record.type != biff::kFormula)
        return false;
    const uint16_t row = in.u16();
    const uint16_t col = in.u16();
    // The format index is the low 6 bits of the second attribute byte; for example, a second byte
    // of 0x4E gives 0x4E & 0x3F = 14.
    const Bytes attributes = in.bytes(3);
    const bool shiftedDate =
        in.ok() && globals_.date1904 && globals_.isDateFormat(attributes[1] & 0x3F);
    switch (record.type) {
    case biff::kInteger2: {
        const uint16_t value = in.u16();
        if (in.ok())
            numberAs(row, col, shiftedDate, value);
        break;
    }
    case biff::kNumber2: {
        const double value = in.f64();
        if (in.ok())
            numberAs(row, col, shiftedDate, value);
        break;
    }
    case biff::kLabel2:
        scratch_.clear();
        if (text_.read(in, 1, scratch_))
            sheet_.setText(row, col, scratch_);
        break;
    case biff::kBoolErr2: {
        const uint8_t value = in.u8();
        const uint8_t isError = in.u8();
        if (in.ok() && isError)
            sheet_.setError(row, col);
        else if (in.ok())
            sheet_.setBoolean(row, col, value != 0);
        break;
    }
    default: // the formula
        formula(row, col, shiftedDate, in);
        return true; // keeps a pending text result
    }
    pendingString_.reset();
    return true;
}

// A formula's stored result: a number, or a marker 0xFFFF in the top two
// bytes with the kind of result in the first byte.
void SheetReader::formula(uint16_t row, uint16_t col, bool shiftedDate, ByteReader &in) {
    // Each new formula clears an older pending text, even when its own result is a number.
    pendingString_.reset();
    const Bytes result = in.bytes(8);
    if (!in.ok())
        return;
    // A result whose top two bytes are not both 0xFF is a double read from all 8 bytes.
    if (result[6] != 0xFF || result[7] != 0xFF) {
        ByteReader value(result);
        numberAs(row, col, shiftedDate, value.f64());
        return;
    }
    switch (result[0]) {
    case 0: // text, in the STRING record that follows
        pendingString_.emplace(row, col);
        break;
    case 1:
        sheet_.setBoolean(row, col, result[2] != 0);
        break;
    case 2:
        sheet_.setError(row, col);
        break;
    // Kind 3 stores an empty text cell at once, with no STRING record awaited.
    case 3:
        sheet_.setText(row, col, "");
        break;
    default:
        break;
    }
}

} // namespace

Expected<Worksheet> readBiffStream(Bytes stream, const ReadLimits &limits) {
    Worksheet sheet;
    sheet.limitEntries(limits.maxCells, limits.maxStrings);
    // The globals are read from offset 0; the worksheet is read by a second reader starting at the
    // BOUNDSHEET offset.
    RecordReader globalsRecords(stream, 0);
    auto globals = readGlobals(globalsRecords, sheet);
    if (!globals)
        return globals.error();
    if (!globals->firstSheet)
        return ReadError::NoWorksheet;
    RecordReader records(stream, *globals->firstSheet);
    const auto bof = records.next();
    // The offset must land on a BOF record of worksheet type, or the file is Corrupt.
    if (!bof || !bofVersion(*bof) || bofType(*bof) != kWorksheetBof)
        return ReadError::Corrupt;
    SheetReader(*globals, sheet).read(records);
    // Overflow is checked before finish(), so a capped sheet is refused rather than returned in
    // part.
    if (sheet.overflowed())
        return ReadError::TooLarge;
    sheet.finish();
    return sheet;
}

namespace {

bool isOldBof(uint16_t type) {
    return type == biff::kBof2 || type == biff::kBof3 || type == biff::kBof4;
}

// The sheet type of an Excel 2.x-4.0 BOF record, after the version.
uint16_t oldBofType(const Record &record) {
    ByteReader in(record.data);
    in.u16();
    return in.u16();
}

// The records before and within the first worksheet of an Excel 2.x-4.0
// stream that say how to read its cells, and where that worksheet starts.
// A 4.0 workbook brings its sheets after its own globals; a worksheet file
// is one sheet that holds its globals.
Expected<Globals> readOldGlobals(Bytes stream, size_t &sheetStart) {
    RecordReader records(stream, 0);
    Globals globals;
    globals.biff8 = false;
    globals.builtinFormats = false;
    std::optional<CodePageDecoder> decoder;
    // These FORMAT records carry no id that is used, so the n-th one read (counting from 0) is
    // format n, the number that XFs refer to.
    uint16_t formats = 0; // formats are numbered in the order written
    int depth = 0;        // within the worksheet, once found
    bool found = false;
    // at holds the offset of the record just read, so sheetStart lands on the worksheet's own BOF.
    for (size_t at = records.position(); const auto record = records.next();
         at = records.position()) {
        ByteReader in(record->data);
        // Before the worksheet, BOFs of any other type are passed over; inside it, each BOF
        // deepens the nesting.
        if (isOldBof(record->type) || record->type == biff::kBof) {
            if (found) {
                ++depth;
            } else if (oldBofType(*record) == kWorksheetBof) {
                found = true;
                depth = 1;
                sheetStart = at;
                // Only an Excel 2.x worksheet BOF switches SheetReader to the 2.x cell records.
                globals.biff2 = record->type == biff::kBof2;
            }
            continue;
        }
        switch (record->type) {
        case biff::kEof:
            // EOFs met before the worksheet do not end the scan.
            if (found && --depth == 0)
                return globals;
            break;
        case biff::kFilePass:
            return ReadError::Encrypted;
        case biff::kCodePage:
            globals.codePage = in.u16();
            // The decoder is rebuilt lazily from the code page in force at the next FORMAT.
            decoder.reset();
            break;
        case biff::kDateMode:
            globals.date1904 = in.u16() == 1;
            break;
        case biff::kFormat2:
        case biff::kFormat: {
            if (record->type == biff::kFormat)
                in.u16(); // not used in 4.0
            if (!decoder)
                decoder.emplace(globals.codePage);
            std::string code;
            if (BiffText{false, *decoder}.read(in, 1, code))
                globals.dates[formats] = isDateFormatCode(code);
            // Counted even when its text cannot be read, so later formats keep their numbers.
            ++formats;
            break;
        }
        case biff::kXf2:
            in.u16(); // font, not used
            // The 2.x XF keeps the format in the low 6 bits of its third byte.
            globals.xfFormat.push_back(in.u8() & 0x3F);
            break;
        case biff::kXf3:
        case biff::kXf4:
            in.u8(); // font
            globals.xfFormat.push_back(in.u8());
            break;
        default:
            break;
        }
    }
    // Running out of records inside the worksheet is Corrupt; never finding a worksheet is
    // NoWorksheet.
    return found ? ReadError::Corrupt : ReadError::NoWorksheet;
}

} // namespace

bool isOldBiffStream(Bytes head) {
    RecordReader records(head, 0);
    const auto bof = records.next();
    if (!bof || !isOldBof(bof->type) || bof->data.size() < 4)
        return false;
    const uint16_t type = oldBofType(*bof);
    // Worksheet, workbook (4.0), chart or macro sheet.
    return type == 0x0010 || type == 0x0100 || type == 0x0020 || type == 0x0040;
}

Expected<Worksheet> readOldBiffStream(Bytes stream, const ReadLimits &limits) {
    if (!isOldBiffStream(stream))
        return ReadError::UnknownFormat;
    size_t sheetStart = 0;
    auto globals = readOldGlobals(stream, sheetStart);
    if (!globals)
        return globals.error();
    Worksheet sheet;
    sheet.limitEntries(limits.maxCells, limits.maxStrings);
    RecordReader records(stream, sheetStart);
    // The reader restarts at the worksheet's BOF and steps past it, so SheetReader begins at depth
    // 1 inside the sheet.
    records.next(); // its BOF
    SheetReader(*globals, sheet).read(records);
    if (sheet.overflowed())
        return ReadError::TooLarge;
    sheet.finish();
    return sheet;
}

Expected<Worksheet> readXls(Bytes document, const ReadLimits &limits) {
    // The workbook stream is copied out of the compound document within maxInflatedBytes, then
    // parsed as records.
    auto stream = readWorkbookStream(document, limits.maxInflatedBytes);
    if (!stream)
        return stream.error();
    return readBiffStream(*stream, limits);
}

} // namespace vorlane::sheet
