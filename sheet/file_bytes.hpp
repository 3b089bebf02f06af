#pragma once

#include "sheet/byte_reader.hpp"
#include "sheet/read_error.hpp"

#include <filesystem>
#include <memory>

namespace vorlane::sheet {

// The whole content of a workbook file, read once into memory. (A mapping
// would save a copy but dies of SIGBUS when the file is cut short while
// it is read.)
class FileBytes {
public:
    static Expected<FileBytes> load(const std::filesystem::path &path, size_t maxBytes);

    Bytes bytes() const { return {data_.get(), size_}; }
    void release() {
        data_.reset();
        size_ = 0;
    }

private:
    FileBytes(std::unique_ptr<uint8_t[]> data, size_t size) : data_(std::move(data)), size_(size) {}

    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
};

} // namespace vorlane::sheet
