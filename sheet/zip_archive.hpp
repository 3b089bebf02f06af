#pragma once

#include "sheet/byte_reader.hpp"
#include "sheet/read_error.hpp"

#include <zip.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::sheet {

// Inflated bytes that may still be read from one package; a zip bomb runs
// out of it and fails instead of filling the memory or the afternoon.
struct InflateBudget {
    size_t left;
};

// One entry of a package, inflated piece by piece as it is read.
class ZipEntry {
public:
    // Inflates up to size bytes into buffer; 0 at the end of the entry.
    Expected<size_t> read(char *buffer, size_t size);

private:
    friend class ZipArchive;
    struct Close {
        void operator()(zip_file_t *file) const { zip_fclose(file); }
    };
    ZipEntry(zip_file_t *file, InflateBudget &budget) : file_(file), budget_(&budget) {}

    std::unique_ptr<zip_file_t, Close> file_;
    InflateBudget *budget_;
};

// A zip package held in memory, read one entry at a time.
class ZipArchive {
public:
    static Expected<ZipArchive> open(Bytes data);

    std::optional<zip_uint64_t> locate(const std::string &name) const;
    zip_uint64_t entryCount() const;
    std::string entryName(zip_uint64_t index) const;

    // Every byte read from the entry is charged to budget.
    Expected<ZipEntry> openEntry(zip_uint64_t index, InflateBudget &budget) const;

private:
    struct Discard {
        void operator()(zip_t *zip) const { zip_discard(zip); }
    };
    explicit ZipArchive(zip_t *zip) : zip_(zip) {}
    bool hasDuplicateNames() const;

    std::unique_ptr<zip_t, Discard> zip_;
};

} // namespace vorlane::sheet
