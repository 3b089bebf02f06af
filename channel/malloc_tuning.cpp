/*
 * Sets glibc's trim and mmap thresholds to 16 MiB, keeping freed buffers in-process.
 */
#include "channel/malloc_tuning.hpp"

#include <malloc.h>

namespace vorlane {

void keepFreedMemoryForReuse() {
    constexpr int kThreshold = 16 << 20;
    mallopt(M_TRIM_THRESHOLD, kThreshold);
    mallopt(M_MMAP_THRESHOLD, kThreshold);
}

} // namespace vorlane
