/*
 * Tells a workbook's format from its first bytes and hands the bytes to the reader for that
 * format, which returns the first worksheet. Workbook::read loads the file within the limits and
 * reads it. Only on success does it replace the kept sheet and file size, so a failed read leaves
 * the earlier content in place. For the compound-document format, the file's bytes are released
 * once the workbook stream has been copied out, so the two are not both held while the records are
 * parsed.
 */
#include "sheet/workbook.hpp"

#include "sheet/file_bytes.hpp"
#include "sheet/ole_stream.hpp"
#include "sheet/xls_reader.hpp"
#include "sheet/xlsx_reader.hpp"

#include <algorithm>
#include <vector>

namespace vorlane::sheet {

namespace {

constexpr uint8_t kCompoundMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint8_t kZipMagic[] = {'P', 'K', 0x03, 0x04};

// False for a head shorter than the signature, so a tiny file never matches.
template <size_t N> bool startsWith(Bytes head, const uint8_t (&magic)[N]) {
    return head.size() >= N && std::equal(magic, magic + N, head.begin());
}

} // namespace

WorkbookFormat detectFormat(Bytes head) {
    if (startsWith(head, kCompoundMagic))
        return WorkbookFormat::Xls;
    if (startsWith(head, kZipMagic))
        return WorkbookFormat::Xlsx;
    // Checked last because the old record stream has no fixed signature, only a plausible first
    // BOF record.
    if (isOldBiffStream(head))
        return WorkbookFormat::OldXls;
    return WorkbookFormat::Unknown;
}

Expected<Worksheet> readWorkbook(Bytes file, const ReadLimits &limits) {
    switch (detectFormat(file)) {
    case WorkbookFormat::Xls:
        return readXls(file, limits);
    case WorkbookFormat::Xlsx:
        return readXlsx(file, limits);
    case WorkbookFormat::OldXls:
        return readOldBiffStream(file, limits);
    case WorkbookFormat::Unknown:
        break;
    }
    return ReadError::UnknownFormat;
}

namespace {

// As readWorkbook, letting go of the file as soon as it is not needed: an
// .xls file is copied out into its workbook stream before the records are
// read.
Expected<Worksheet> readLoadedWorkbook(FileBytes file, const ReadLimits &limits) {
    if (detectFormat(file.bytes()) != WorkbookFormat::Xls)
        return readWorkbook(file.bytes(), limits);
    auto stream = readWorkbookStream(file.bytes(), limits.maxInflatedBytes);
    if (!stream)
        return stream.error();
    file.release();
    return readBiffStream(*stream, limits);
}

} // namespace

Status Workbook::read(const ReadLimits &limits) {
    auto file = FileBytes::load(fileName_, limits.maxFileBytes);
    if (!file)
        return file.error();
    // Taken before the move, because the file is handed over to the reader.
    const size_t fileBytes = file->bytes().size();
    auto sheet = readLoadedWorkbook(std::move(*file), limits);
    if (!sheet)
        return sheet.error();
    sheet_ = std::move(*sheet);
    fileBytes_ = fileBytes;
    return ok();
}

} // namespace vorlane::sheet
