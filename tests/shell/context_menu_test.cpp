/*
 * Builds a WebKit context menu from stock actions and checks that trimContextMenu drops back,
 * forward and stop but keeps reload and copy in order.
 */
#include "shell/page_host.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Reads back each item's stock action in menu order.
std::vector<WebKitContextMenuAction> actionsOf(WebKitContextMenu *menu) {
    std::vector<WebKitContextMenuAction> actions;
    for (GList *item = webkit_context_menu_get_items(menu); item; item = item->next)
        actions.push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
    return actions;
}

TEST(ContextMenu, TrimsARealPageMenu) {
    // Needs a display; without one the test stops here.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    WebKitContextMenu *menu = webkit_context_menu_new();
    for (auto action : {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                        WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
                        WEBKIT_CONTEXT_MENU_ACTION_COPY})
        webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(action));
    trimContextMenu(menu);
    EXPECT_EQ(actionsOf(menu), (std::vector{WEBKIT_CONTEXT_MENU_ACTION_RELOAD, WEBKIT_CONTEXT_MENU_ACTION_COPY}));
    g_object_unref(menu);
}

} // namespace
} // namespace vorlane
