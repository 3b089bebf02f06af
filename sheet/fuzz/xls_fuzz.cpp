// Any input given to the .xls reader, as a compound document, as a bare
// workbook stream and as an Excel 2.x-4.0 stream, must end in a worksheet
// or an error.
#include "sheet/xls_reader.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace vorlane::sheet;
    const Bytes input(data, size);
    if (auto sheet = readXls(input, ReadLimits{.maxInflatedBytes = 64 << 20}))
        (void)sheet->text(sheet->lastRow(), 0);
    if (auto sheet = readBiffStream(input))
        (void)sheet->text(sheet->lastRow(), 1);
    if (auto sheet = readOldBiffStream(input))
        (void)sheet->text(sheet->lastRow(), 2);
    return 0;
}
