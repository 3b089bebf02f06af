#pragma once

#include <cstddef>

namespace vorlane::sheet {

// Bounds on what one workbook may cost. The defaults hold every export the
// platform writes many times over; a file past them fails cleanly.
struct ReadLimits {
    size_t maxFileBytes = size_t{256} << 20;
    // Inflated bytes of all zip parts read (.xlsx), or the workbook stream
    // size (.xls).
    size_t maxInflatedBytes = size_t{256} << 20;
};

} // namespace vorlane::sheet
