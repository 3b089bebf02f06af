/*
 * Wraps libzip for packages held in memory. open builds a buffer source and an archive over the
 * caller's bytes and rejects entry names that repeat when case is ignored. Entries are then found
 * by name and read through ZipEntry, which charges every inflated byte to an InflateBudget that
 * several entries can share.
 */
#include "sheet/zip_archive.hpp"

#include <algorithm>
#include <vector>

namespace vorlane::sheet {

namespace {

// Ties zip_error_init and zip_error_fini to one scope, so the error is released on every return
// path.
struct ZipErrorScope {
    zip_error_t error;
    ZipErrorScope() { zip_error_init(&error); }
    ~ZipErrorScope() { zip_error_fini(&error); }
};

struct SourceFree {
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

} // namespace

Expected<ZipArchive> ZipArchive::open(Bytes data) {
    ZipErrorScope scope;
    std::unique_ptr<zip_source_t, SourceFree> source(
        zip_source_buffer_create(data.data(), data.size(), 0, &scope.error));
    if (!source)
        return ReadError::CannotOpen;
    zip_t *zip = zip_open_from_source(source.get(), ZIP_RDONLY, &scope.error);
    if (!zip)
        return ReadError::Corrupt;
    // The archive takes the source only once opening succeeds; on failure the unique_ptr frees it.
    source.release(); // the archive owns it now
    ZipArchive archive(zip);
    if (archive.hasDuplicateNames())
        return ReadError::Corrupt;
    return archive;
}

// Part names are compared without regard to case; two entries for one part
// leave it open which is the part, and readers differ on it.
bool ZipArchive::hasDuplicateNames() const {
    const zip_uint64_t count = entryCount();
    std::vector<std::string> names;
    names.reserve(count);
    for (zip_uint64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(zip_.get(), i, ZIP_FL_ENC_RAW);
        std::string folded = name ? name : "";
        // ASCII-only folding. Example: "XL/Workbook.xml" and "xl/workbook.xml" fold alike, and
        // open fails as Corrupt.
        for (char &c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        names.push_back(std::move(folded));
    }
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

std::optional<zip_uint64_t> ZipArchive::locate(const std::string &name) const {
    // Exact match first, then ignoring case, so "xl/Workbook.xml" is still found for
    // "xl/workbook.xml".
    zip_int64_t index = zip_name_locate(zip_.get(), name.c_str(), 0);
    if (index < 0)
        index = zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    return static_cast<zip_uint64_t>(index);
}

zip_uint64_t ZipArchive::entryCount() const {
    const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
    // A negative count from libzip is read as no entries.
    return count < 0 ? 0 : static_cast<zip_uint64_t>(count);
}

std::string ZipArchive::entryName(zip_uint64_t index) const {
    const char *name = zip_get_name(zip_.get(), index, 0);
    return name ? name : "";
}

Expected<ZipEntry> ZipArchive::openEntry(zip_uint64_t index, InflateBudget &budget) const {
    zip_file_t *file = zip_fopen_index(zip_.get(), index, 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(zip_.get()));
        // Missing or wrong password and unsupported encryption become Encrypted; any other failure
        // is Corrupt.
        return code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP
                   ? ReadError::Encrypted
                   : ReadError::Corrupt;
    }
    return ZipEntry(file, budget);
}

Expected<size_t> ZipEntry::read(char *buffer, size_t size) {
    const zip_int64_t n = zip_fread(file_.get(), buffer, size);
    if (n < 0)
        return ReadError::Corrupt;
    // Checked after the read: a chunk larger than what is left fails as TooLarge and leaves the
    // budget unchanged.
    if (static_cast<size_t>(n) > budget_->left)
        return ReadError::TooLarge;
    budget_->left -= static_cast<size_t>(n);
    return static_cast<size_t>(n);
}

} // namespace vorlane::sheet
