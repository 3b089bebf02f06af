/*
 * Reads the first worksheet of an xlsx package: open the zip, locate its parts, then read styles,
 * shared strings and the sheet in that order against one inflate budget. Shared strings fill the
 * sheet's pool before the sheet is read, because cell s indices are checked against their count.
 */
#include "sheet/xlsx_reader.hpp"

#include "sheet/xlsx_parts.hpp"
#include "sheet/xlsx_sheet.hpp"
#include "sheet/zip_archive.hpp"

namespace vorlane::sheet {

Expected<Worksheet> readXlsx(Bytes package, const ReadLimits &limits) {
    auto zip = ZipArchive::open(package);
    if (!zip)
        return zip.error();
    // One budget for all parts caps the whole package's inflated size, not each entry's.
    InflateBudget budget{limits.maxInflatedBytes};
    auto layout = locateParts(*zip, budget);
    if (!layout)
        return layout.error();

    std::vector<bool> dateXf;
    // Date styles only serve to shift 1904 day numbers, so 1900 workbooks skip the styles part.
    if (layout->date1904 && !layout->styles.empty()) {
        auto styles = readDateStyles(*zip, layout->styles, budget);
        if (!styles)
            return styles.error();
        dateXf = std::move(*styles);
    }

    Worksheet sheet;
    sheet.limitEntries(limits.maxCells, limits.maxStrings);
    size_t sharedCount = 0;
    // A listed strings part missing from the archive is passed over; shared-string cells then see
    // a count of 0 and are dropped.
    if (!layout->sharedStrings.empty() && zip->locate(layout->sharedStrings)) {
        auto count = readXlsxSharedStrings(*zip, layout->sharedStrings, budget, sheet.strings());
        if (!count)
            return count.error();
        sharedCount = *count;
        if (sheet.overflowed())
            return ReadError::TooLarge;
    }
    const SheetContext context{sharedCount, layout->date1904 ? &dateXf : nullptr};
    if (auto status = readXlsxSheet(*zip, layout->sheet, budget, context, sheet); !status)
        return status.error();
    if (sheet.overflowed())
        return ReadError::TooLarge;
    sheet.finish();
    return sheet;
}

} // namespace vorlane::sheet
