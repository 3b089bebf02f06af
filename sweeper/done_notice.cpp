/*
 * Shows the cache-cleaned message as a modal GTK message box when a display opens, else as a line
 * on standard output.
 */
#include "sweeper/done_notice.hpp"

#include <cstdio>

namespace vorlane::sweeper {

ToplevelPtr makeDoneDialog() {
    // Passing the text through "%s" shows any % in kDoneText as it is.
    ToplevelPtr dialog(gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                              GTK_BUTTONS_OK, "%s", kDoneText));
    gtk_window_set_title(GTK_WINDOW(dialog.get()), kDoneCaption);
    gtk_window_set_position(GTK_WINDOW(dialog.get()), GTK_WIN_POS_CENTER);
    return dialog;
}

void announceDone() {
    // No arguments for GTK: the program reads no command line.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::printf("%s\n", kDoneText);
        // Flushed at once so the line appears even when output is buffered.
        std::fflush(stdout);
        return;
    }
    ToplevelPtr dialog = makeDoneDialog();
    // Blocks in a nested main loop until the box is closed; ToplevelPtr destroys it on return.
    gtk_dialog_run(GTK_DIALOG(dialog.get()));
}

} // namespace vorlane::sweeper
