/*
 * Builds the done dialog with makeDoneDialog and checks its caption, its message text, that it has
 * no parent window, and that its button row holds only the OK button. Skipped when GTK cannot open
 * a display.
 */
#include "sweeper/done_notice.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DoneDialog, SaysTheCacheIsCleanUnderItsCaptionWithOnlyAnOkButton) {
    if (!gtk_init_check(nullptr, nullptr))
        GTEST_SKIP() << "no display";
    auto dialog = vorlane::sweeper::makeDoneDialog();

    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog.get())), "提示");
    gchar *rawText = nullptr;
    // g_object_get hands back a newly allocated copy of the text, which the unique_ptr frees with
    // g_free.
    g_object_get(dialog.get(), "text", &rawText, nullptr);
    std::unique_ptr<gchar, decltype(&g_free)> text(rawText, g_free);
    EXPECT_STREQ(text.get(), "缓存清理完毕");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog.get())), nullptr);

    GtkWidget *ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_OK);
    ASSERT_NE(ok, nullptr);
    // The OK button's parent holds the dialog's buttons, so one child there means no other button
    // was added.
    std::unique_ptr<GList, decltype(&g_list_free)> buttons(
        gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(ok))), g_list_free);
    EXPECT_EQ(g_list_length(buttons.get()), 1u);
}

} // namespace
