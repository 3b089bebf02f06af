// Saves the whole X screen as a PNG: x11shot FILE
#include <gtk/gtk.h>

int main(int argc, char **argv) {
    if (argc != 2 || !gtk_init_check(&argc, &argv))
        return 2;
    GdkWindow *root = gdk_get_default_root_window();
    GdkPixbuf *shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
    const gboolean saved = shot && gdk_pixbuf_save(shot, argv[1], "png", nullptr, nullptr);
    if (shot)
        g_object_unref(shot);
    return saved ? 0 : 1;
}
