#include "workbook.hpp"

#include "xls_reader.hpp"
#include "xlsx_reader.hpp"

#include <algorithm>
#include <fstream>
#include <vector>

namespace vorlane::sheet {

namespace {

constexpr uint8_t kCompoundMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint8_t kZipMagic[] = {'P', 'K', 0x03, 0x04};

template <size_t N> bool startsWith(Bytes head, const uint8_t (&magic)[N]) {
    return head.size() >= N && std::equal(magic, magic + N, head.begin());
}

Expected<std::vector<uint8_t>> loadFile(const std::filesystem::path &path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadError::CannotOpen;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return ReadError::CannotOpen;
    if (static_cast<uint64_t>(size) > maxBytes)
        return ReadError::TooLarge;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char *>(bytes.data()), size))
        return ReadError::CannotOpen;
    return bytes;
}

} // namespace

WorkbookFormat detectFormat(Bytes head) {
    if (startsWith(head, kCompoundMagic))
        return WorkbookFormat::Xls;
    if (startsWith(head, kZipMagic))
        return WorkbookFormat::Xlsx;
    return WorkbookFormat::Unknown;
}

Expected<Worksheet> readWorkbook(Bytes file, const ReadLimits &limits) {
    switch (detectFormat(file)) {
    case WorkbookFormat::Xls:
        return readXls(file, limits);
    case WorkbookFormat::Xlsx:
        return readXlsx(file, limits);
    case WorkbookFormat::Unknown:
        break;
    }
    return ReadError::UnknownFormat;
}

Status Workbook::read(const ReadLimits &limits) {
    auto bytes = loadFile(fileName_, limits.maxFileBytes);
    if (!bytes)
        return bytes.error();
    auto sheet = readWorkbook(*bytes, limits);
    if (!sheet)
        return sheet.error();
    sheet_ = std::move(*sheet);
    return ok();
}

} // namespace vorlane::sheet
