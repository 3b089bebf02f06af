#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::sheet {

// Append-only store of UTF-8 texts in one buffer: a sheet holds hundreds of
// thousands of short texts, and one allocation per text would dominate
// both the load time and the peak memory.
class StringPool {
public:
    StringPool() { ends_.reserve(1024); }

    uint32_t add(std::string_view text) {
        chars_.append(text);
        ends_.push_back(chars_.size());
        return static_cast<uint32_t>(ends_.size() - 1);
    }

    // Builds a text piece by piece; finish() makes it the next entry.
    void append(std::string_view piece) { chars_.append(piece); }
    uint32_t finish() {
        ends_.push_back(chars_.size());
        return static_cast<uint32_t>(ends_.size() - 1);
    }

    std::string_view at(uint32_t id) const {
        const size_t begin = id == 0 ? 0 : ends_[id - 1];
        return std::string_view(chars_).substr(begin, ends_[id] - begin);
    }

    size_t size() const { return ends_.size(); }
    void clear() {
        chars_.clear();
        ends_.clear();
    }

private:
    std::string chars_;
    std::vector<size_t> ends_;
};

} // namespace vorlane::sheet
