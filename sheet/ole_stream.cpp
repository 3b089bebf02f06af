#include "sheet/ole_stream.hpp"

#include "base/gobject_ptr.hpp"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>

#include <strings.h>

#include <algorithm>

namespace vorlane::sheet {

namespace {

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
    if (size < 0)
        return ReadError::Corrupt;
    if (static_cast<uint64_t>(size) > maxSize)
        return ReadError::TooLarge;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    constexpr size_t kChunk = 1 << 16;
    for (size_t done = 0; done < bytes.size();) {
        const size_t n = std::min(kChunk, bytes.size() - done);
        if (!gsf_input_read(input, n, bytes.data() + done))
            return ReadError::Corrupt;
        done += n;
    }
    return bytes;
}

} // namespace

Expected<std::vector<uint8_t>> readWorkbookStream(Bytes document, size_t maxSize) {
    GObjectPtr<GsfInput> source(
        gsf_input_memory_new(document.data(), static_cast<gsf_off_t>(document.size()), FALSE));
    if (!source)
        return ReadError::CannotOpen;
    GError *rawError = nullptr;
    GObjectPtr<GsfInfile> root(gsf_infile_msole_new(source.get(), &rawError));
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
