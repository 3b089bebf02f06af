#pragma once

#include "byte_reader.hpp"
#include "read_error.hpp"

#include <zip.h>

#include <functional>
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

// A zip package held in memory, read one entry at a time in chunks.
class ZipArchive {
public:
    static Expected<ZipArchive> open(Bytes data);

    std::optional<zip_uint64_t> locate(const std::string &name) const;
    zip_uint64_t entryCount() const;
    std::string entryName(zip_uint64_t index) const;

    // Streams the inflated bytes of an entry to sink, chunk by chunk.
    using Sink = std::function<Status(std::string_view chunk)>;
    Status read(zip_uint64_t index, InflateBudget &budget, const Sink &sink) const;

private:
    struct Discard {
        void operator()(zip_t *zip) const { zip_discard(zip); }
    };
    explicit ZipArchive(zip_t *zip) : zip_(zip) {}

    std::unique_ptr<zip_t, Discard> zip_;
};

} // namespace vorlane::sheet
