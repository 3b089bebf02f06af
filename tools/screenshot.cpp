// Saves the X screen, or a rectangle of it, as a PNG: x11shot FILE [X Y W H]
#include <gtk/gtk.h>

#include <cstdlib>

int main(int argc, char **argv) {
    if ((argc != 2 && argc != 6) || !gtk_init_check(&argc, &argv))
        return 2;
    GdkWindow *root = gdk_get_default_root_window();
    int x = 0, y = 0, w = gdk_window_get_width(root), h = gdk_window_get_height(root);
    if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        w = std::atoi(argv[4]);
        h = std::atoi(argv[5]);
    }
    GdkPixbuf *shot = w > 0 && h > 0 ? gdk_pixbuf_get_from_window(root, x, y, w, h) : nullptr;
    const gboolean saved = shot && gdk_pixbuf_save(shot, argv[1], "png", nullptr, nullptr);
    if (shot)
        g_object_unref(shot);
    return saved ? 0 : 1;
}
