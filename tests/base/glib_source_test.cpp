// A source id owner removes its source when it goes, and not after the
// source has ended by itself.
#include "base/glib_source.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

gboolean count(gpointer data) {
    ++*static_cast<int *>(data);
    return G_SOURCE_CONTINUE;
}

TEST(GSourceId, RemovedWithItsOwnerOrOnReset) {
    int runs = 0;
    guint first = 0;
    {
        GSourceId owned(g_idle_add(&count, &runs));
        first = owned.get();
        ASSERT_NE(g_main_context_find_source_by_id(nullptr, first), nullptr);
        GSourceId moved = std::move(owned);
        EXPECT_FALSE(owned);
        moved.reset(g_idle_add(&count, &runs));
        EXPECT_EQ(g_main_context_find_source_by_id(nullptr, first), nullptr);
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(runs, 0);

    GSourceId kept(g_idle_add(&count, &runs));
    const guint id = kept.release();
    EXPECT_FALSE(kept);
    EXPECT_NE(g_main_context_find_source_by_id(nullptr, id), nullptr);
    g_source_remove(id);
}

} // namespace
} // namespace vorlane
