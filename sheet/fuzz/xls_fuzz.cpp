// Any input given to the .xls reader, as a compound document and as a bare
// workbook stream, must end in a worksheet or an error.
#include "xls_reader.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace vorlane::sheet;
    const Bytes input(data, size);
    if (auto sheet = readXls(input, ReadLimits{.maxInflatedBytes = 64 << 20}))
        (void)sheet->text(0, sheet->lastRow());
    if (auto sheet = readBiffStream(input))
        (void)sheet->text(1, sheet->lastRow());
    return 0;
}
