#pragma once
#include <glib.h>

#include <utility>

namespace vorlane {

// Owns a GLib main-loop source id (a timeout, an idle or a watch): removed
// with the owner unless it has ended by itself.
class GSourceId {
public:
    GSourceId() = default;
    explicit GSourceId(guint id) : id_(id) {}
    GSourceId(GSourceId &&other) noexcept : id_(std::exchange(other.id_, 0)) {}
    GSourceId &operator=(GSourceId &&other) noexcept {
        if (this != &other)
            reset(std::exchange(other.id_, 0));
        return *this;
    }
    GSourceId(const GSourceId &) = delete;
    GSourceId &operator=(const GSourceId &) = delete;
    ~GSourceId() { reset(); }

    guint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    // Holds `id` and removes the source held before. Forgotten first: the
    // removal may end the owner (a source's data holding the last reference).
    void reset(guint id = 0) {
        if (const guint old = std::exchange(id_, id); old != 0)
            g_source_remove(old);
    }
    // Forgets the source without removing it: for its callback, which ends
    // it by returning G_SOURCE_REMOVE.
    guint release() { return std::exchange(id_, 0); }

private:
    guint id_ = 0;
};

} // namespace vorlane
