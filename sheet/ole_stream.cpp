/*
 * Extracts the workbook stream from a compound document held in memory, using libgsf.
 * readWorkbookStream wraps the bytes in a memory input and opens it as an OLE2 container. It looks
 * for a "Workbook" child, then a "Book" child, and copies the one it finds into a vector under the
 * size cap. When neither exists, the presence of "EncryptedPackage" tells Encrypted apart from
 * NoWorksheet. Throughout, QuietCompoundLog keeps the library's log output from reaching the user
 * or aborting.
 */
#include "sheet/ole_stream.hpp"

#include "base/gobject_ptr.hpp"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>

#include <strings.h>

#include <algorithm>
#include <iterator>

namespace vorlane::sheet {

namespace {

// Only direct children of root are searched, by case-insensitive name, so "WORKBOOK" also matches.
// The first match wins, and null is returned when none matches.
GObjectPtr<GsfInput> findChild(GsfInfile *root, const char *name) {
    const int count = gsf_infile_num_children(root);
    for (int i = 0; i < count; ++i) {
        const char *childName = gsf_infile_name_by_index(root, i);
        if (childName && strcasecmp(childName, name) == 0)
            return GObjectPtr<GsfInput>(gsf_infile_child_by_index(root, i));
    }
    return nullptr;
}

Expected<std::vector<uint8_t>> readAll(GsfInput *input, size_t maxSize) {
    const gsf_off_t size = gsf_input_size(input);
    // The declared size is checked before anything is allocated, so an oversized stream fails as
    // TooLarge without reserving its bytes.
    if (size < 0)
        return ReadError::Corrupt;
    if (static_cast<uint64_t>(size) > maxSize)
        return ReadError::TooLarge;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    constexpr size_t kChunk = 1 << 16;
    // Reads in 64 KiB chunks, and any failed read makes the whole result Corrupt. A zero-size
    // stream skips the loop and yields an empty vector.
    for (size_t done = 0; done < bytes.size();) {
        const size_t n = std::min(kChunk, bytes.size() - done);
        if (!gsf_input_read(input, n, bytes.data() + done))
            return ReadError::Corrupt;
        done += n;
    }
    return bytes;
}

// While alive, what the compound-document library says of a malformed
// file is dropped: the reader's own error tells the user and the log, and
// a critical there must not end the program when criticals are made
// fatal (G_DEBUG=fatal-criticals).
class QuietCompoundLog {
public:
    // g_log_set_always_fatal returns the previous mask, so the first call captures it into fatal_.
    // The second call then sets that mask without the critical and warning bits.
    QuietCompoundLog()
        : fatal_(g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK))) {
        g_log_set_always_fatal(
            static_cast<GLogLevelFlags>(fatal_ & ~(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)));
        for (size_t i = 0; i < std::size(kDomains); ++i)
            handlers_[i] = g_log_set_handler(kDomains[i], kLevels, drop, nullptr);
    }
    // The handlers are removed and the saved fatal mask is restored, undoing the constructor for
    // every domain.
    ~QuietCompoundLog() {
        for (size_t i = 0; i < std::size(kDomains); ++i)
            g_log_remove_handler(kDomains[i], handlers_[i]);
        g_log_set_always_fatal(fatal_);
    }
    QuietCompoundLog(const QuietCompoundLog &) = delete;
    QuietCompoundLog &operator=(const QuietCompoundLog &) = delete;

private:
    static constexpr const char *kDomains[] = {"libgsf", "libgsf:msole"};
    // The fatal and recursion flags are included so the handler also catches messages carrying
    // them.
    static constexpr auto kLevels = static_cast<GLogLevelFlags>(
        G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO |
        G_LOG_LEVEL_DEBUG | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    static void drop(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}

    GLogLevelFlags fatal_;
    guint handlers_[std::size(kDomains)] = {};
};

} // namespace

Expected<std::vector<uint8_t>> readWorkbookStream(Bytes document, size_t maxSize) {
    const QuietCompoundLog quiet; // outlives every object of the library below
    GObjectPtr<GsfInput> source(
        gsf_input_memory_new(document.data(), static_cast<gsf_off_t>(document.size()), FALSE));
    if (!source)
        return ReadError::CannotOpen;
    GError *rawError = nullptr;
    GObjectPtr<GsfInfile> root(gsf_infile_msole_new(source.get(), &rawError));
    // The error is taken into GErrorPtr so it is released on every return. Its text is not used,
    // because any open failure becomes Corrupt.
    GErrorPtr error(rawError);
    if (!root)
        return ReadError::Corrupt;
    GObjectPtr<GsfInput> stream = findChild(root.get(), "Workbook");
    if (!stream)
        stream = findChild(root.get(), "Book");
    if (!stream)
        return findChild(root.get(), "EncryptedPackage") ? ReadError::Encrypted
                                                         : ReadError::NoWorksheet;
    return readAll(stream.get(), maxSize);
}

} // namespace vorlane::sheet
