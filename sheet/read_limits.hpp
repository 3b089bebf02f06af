#pragma once

#include <algorithm>
#include <cstddef>

namespace vorlane::sheet {

// Bounds on what one workbook may cost. The defaults hold every export the
// platform writes many times over; a file past them fails cleanly.
struct ReadLimits {
    size_t maxFileBytes = size_t{256} << 20;
    // Inflated bytes of all zip parts read (.xlsx), or the workbook stream
    // size (.xls).
    size_t maxInflatedBytes = size_t{256} << 20;
    // Cells with a value and distinct strings kept (16 and 8 bytes each
    // besides the text): a few kilobytes of zip can otherwise name tens of
    // millions of empty ones.
    size_t maxCells = size_t{16} << 20;
    size_t maxStrings = size_t{8} << 20;
    // The list of records the whole sheet renders to, counted before it is
    // built: at most maxRenderedBytes, and at most maxRenderedPerFileByte
    // times the file's size once past minRenderedAllowance (a far row or a
    // long string repeated in many cells renders from next to nothing).
    size_t maxRenderedBytes = size_t{255} << 20; // a reply's payload holds 256 MB
    size_t maxRenderedPerFileByte = 1024;
    size_t minRenderedAllowance = size_t{16} << 20;

    size_t renderedAllowance(size_t fileBytes) const;
};

inline size_t ReadLimits::renderedAllowance(size_t fileBytes) const {
    const size_t byRatio = fileBytes > SIZE_MAX / std::max<size_t>(maxRenderedPerFileByte, 1)
                               ? SIZE_MAX
                               : fileBytes * maxRenderedPerFileByte;
    return std::min(maxRenderedBytes, std::max(minRenderedAllowance, byRatio));
}

} // namespace vorlane::sheet
