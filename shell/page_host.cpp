#include "page_host.hpp"

#include "startup/browser_environment.hpp"

namespace vorlane {

PageHost::PageHost(const BrowserEnvironment &browser)
    : browser_(browser), stack_(GTK_WIDGET(g_object_ref_sink(gtk_stack_new()))) {}

PageHost::~PageHost() {
    // The views may already be out of a destroyed window; our references
    // keep them valid until here.
    for (auto &[id, view] : views_) {
        g_signal_handlers_disconnect_by_data(view, this);
        g_object_unref(view);
    }
    g_object_unref(stack_);
}

WebKitWebView *PageHost::view(int id) const {
    auto found = views_.find(id);
    return found == views_.end() ? nullptr : found->second;
}

int PageHost::addPage(const std::string &uri) {
    const int id = nextId_++;
    auto *view = WEBKIT_WEB_VIEW(g_object_ref_sink(browser_.newView()));
    views_[id] = view;
    g_object_set_data(G_OBJECT(view), "vorlane-page-id", GINT_TO_POINTER(id));
    g_signal_connect(view, "load-changed", G_CALLBACK(&PageHost::loadChanged), this);
    gtk_widget_show(GTK_WIDGET(view));
    gtk_stack_add_named(GTK_STACK(stack_), GTK_WIDGET(view), std::to_string(id).c_str());
    webkit_web_view_load_uri(view, uri.empty() ? "about:blank" : uri.c_str());
    show(id);
    return id;
}

void PageHost::show(int id) {
    if (auto *page = view(id)) {
        gtk_stack_set_visible_child(GTK_STACK(stack_), GTK_WIDGET(page));
        active_ = id;
    }
}

void PageHost::closePage(int id, int showId) {
    if (auto *page = view(id)) {
        g_signal_handlers_disconnect_by_data(page, this);
        views_.erase(id);
        if (active_ == id)
            active_ = 0;
        gtk_widget_destroy(GTK_WIDGET(page));
        g_object_unref(page);
    }
    show(showId);
}

void PageHost::runScript(const std::string &code) {
    if (auto *page = view(active_))
        webkit_web_view_evaluate_javascript(page, code.c_str(), static_cast<gssize>(code.size()),
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
}

void PageHost::loadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
    auto *self = static_cast<PageHost *>(data);
    const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "vorlane-page-id"));
    if (self->onLoadChanged)
        self->onLoadChanged(id, view, event);
}

} // namespace vorlane
