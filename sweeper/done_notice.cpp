#include "sweeper/done_notice.h"

#include <cstdio>

namespace sweeper {

ToplevelPtr make_done_dialog() {
    ToplevelPtr dialog(gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                              GTK_BUTTONS_OK, "%s", kDoneText));
    gtk_window_set_title(GTK_WINDOW(dialog.get()), kDoneCaption);
    gtk_window_set_position(GTK_WINDOW(dialog.get()), GTK_WIN_POS_CENTER);
    return dialog;
}

void announce_done() {
    // No arguments for GTK: the program reads no command line.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::printf("%s\n", kDoneText);
        std::fflush(stdout);
        return;
    }
    ToplevelPtr dialog = make_done_dialog();
    gtk_dialog_run(GTK_DIALOG(dialog.get()));
}

} // namespace sweeper
