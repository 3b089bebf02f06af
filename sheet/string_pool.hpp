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
        append(text);
        return finish();
    }

    // Builds a text piece by piece; finish() makes it the next entry.
    void append(std::string_view piece) {
        if (!overflowed_)
            chars_.append(piece);
    }
    // Past the entry limit nothing more is stored: the pool is marked
    // overflowed and every further entry reads as the last one kept.
    uint32_t finish() {
        if (ends_.size() >= maxEntries_)
            overflowed_ = true;
        if (overflowed_)
            return ends_.empty() ? 0 : static_cast<uint32_t>(ends_.size() - 1);
        ends_.push_back(chars_.size());
        return static_cast<uint32_t>(ends_.size() - 1);
    }

    void limitEntries(size_t maxEntries) { maxEntries_ = maxEntries; }
    bool overflowed() const { return overflowed_; }

    std::string_view at(uint32_t id) const {
        if (id >= ends_.size())
            return {};
        const size_t begin = id == 0 ? 0 : ends_[id - 1];
        return std::string_view(chars_).substr(begin, ends_[id] - begin);
    }

    size_t size() const { return ends_.size(); }
    void clear() {
        chars_.clear();
        ends_.clear();
        overflowed_ = false;
    }

private:
    std::string chars_;
    std::vector<size_t> ends_;
    size_t maxEntries_ = SIZE_MAX;
    bool overflowed_ = false;
};

} // namespace vorlane::sheet
