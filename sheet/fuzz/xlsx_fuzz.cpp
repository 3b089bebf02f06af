// Any input given to the .xlsx reader must end in a worksheet or an error.
#include "sheet/product_record.hpp"
#include "sheet/xlsx_reader.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace vorlane::sheet;
    if (auto sheet = readXlsx(Bytes(data, size), ReadLimits{.maxInflatedBytes = 64 << 20}))
        (void)productList(*sheet);
    return 0;
}
