// A stand-in chat window for trying and testing broadcasts: a window of a
// given class and title with a message box and a "_Send" button (Alt+S).
// What it sends, and an Esc (which closes it, as a group chat window
// closes), is appended to a log as one JSON object a line.
//   testchat --class CLASS --title TITLE --log FILE
//   testchat --log FILE [--class CLASS] SHORTCUT.lnk   (title: the file's name)
#include <cstdio>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// main holds the only instance, and every callback reaches it through a pointer, so it must
// outlive gtk_main(). The two buffers belong to their text views and are filled in by buildWindow.
struct Chat {
    std::string title;
    std::string logPath;
    GtkTextBuffer *input = nullptr;
    GtkTextBuffer *history = nullptr;
};

// The file is opened, appended to and closed on each call, so each event lands as its own complete
// line. An empty path turns logging off, and a file that cannot be opened is skipped without
// notice.
void appendLog(const Chat &chat, const nlohmann::json &line) {
    if (chat.logPath.empty())
        return;
    if (FILE *log = std::fopen(chat.logPath.c_str(), "a")) {
        std::fprintf(log, "%s\n", line.dump().c_str());
        std::fclose(log);
    }
}

// Logs the whole text of the message box, copies it with a newline into the history, then empties
// the box. An empty box still logs "sent": "" and adds an empty history line.
void send(GtkButton *, gpointer data) {
    auto *chat = static_cast<Chat *>(data);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(chat->input, &start, &end);
    gchar *text = gtk_text_buffer_get_text(chat->input, &start, &end, FALSE);
    appendLog(*chat, {{"title", chat->title}, {"sent", text}});
    gtk_text_buffer_get_end_iter(chat->history, &end);
    gtk_text_buffer_insert(chat->history, &end, (std::string(text) + "\n").c_str(), -1);
    gtk_text_buffer_set_text(chat->input, "", -1);
    g_free(text);
}

// Returning FALSE for other keys lets GTK pass them on to the focused message box. The Esc line is
// written before the loop is told to quit.
gboolean keyPressed(GtkWidget *, GdkEventKey *event, gpointer data) {
    if (event->keyval != GDK_KEY_Escape)
        return FALSE;
    appendLog(*static_cast<Chat *>(data),
              {{"title", static_cast<Chat *>(data)->title}, {"key", "Esc"}});
    gtk_main_quit();
    return TRUE;
}

// Drops the folder and a trailing .lnk in any letter case, e.g. "/tmp/Team Chat.LNK" gives "Team
// Chat". A name that is exactly ".lnk" is kept whole, because the size must exceed four.
std::string titleFromShortcut(const std::string &path) {
    gchar *base = g_path_get_basename(path.c_str());
    std::string name = base;
    g_free(base);
    if (name.size() > 4 && g_ascii_strcasecmp(name.c_str() + name.size() - 4, ".lnk") == 0)
        name.resize(name.size() - 4);
    return name;
}

// Scrolls only vertically. With horizontal scrolling set to never, the view is given its full
// width.
GtkWidget *scrolled(GtkWidget *child) {
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroll), child);
    return scroll;
}

GtkWidget *buildWindow(Chat &chat) {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), chat.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), 420, 320);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget *history = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(history), FALSE);
    // Keeps focus off the history, so typed keys go to the message box.
    gtk_widget_set_can_focus(history, FALSE);
    chat.history = gtk_text_view_get_buffer(GTK_TEXT_VIEW(history));
    gtk_box_pack_start(GTK_BOX(box), scrolled(history), TRUE, TRUE, 0);
    // The message box fills the bottom-left corner, where a click lands.
    GtkWidget *bottom = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // The fixed 110-pixel height keeps the message box large in the 420x320 default window.
    gtk_widget_set_size_request(bottom, -1, 110);
    GtkWidget *input = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(input), GTK_WRAP_WORD_CHAR);
    chat.input = gtk_text_view_get_buffer(GTK_TEXT_VIEW(input));
    gtk_box_pack_start(GTK_BOX(bottom), scrolled(input), TRUE, TRUE, 0);
    GtkWidget *button = gtk_button_new_with_mnemonic("_Send");
    // The callbacks keep a pointer to chat, so chat must stay alive as long as the window.
    g_signal_connect(button, "clicked", G_CALLBACK(send), &chat);
    gtk_box_pack_start(GTK_BOX(bottom), button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), bottom, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    g_signal_connect(window, "key-press-event", G_CALLBACK(keyPressed), &chat);
    // Closing the window from its frame also ends the loop, but it writes no log line.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_grab_focus(input);
    return window;
}

} // namespace

int main(int argc, char **argv) {
    gchar *windowClass = nullptr, *title = nullptr, *logPath = nullptr;
    const GOptionEntry options[] = {
        {"class", 0, 0, G_OPTION_ARG_STRING, &windowClass, "window class", "CLASS"},
        {"title", 0, 0, G_OPTION_ARG_STRING, &title, "window title", "TITLE"},
        {"log", 0, 0, G_OPTION_ARG_FILENAME, &logPath, "log of what is sent", "FILE"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
    GError *error = nullptr;
    // Parses --class, --title and --log and removes them from argv, so afterwards argv[1] is the
    // first positional argument, the shortcut path. This fails when no display can be opened.
    if (!gtk_init_with_args(&argc, &argv, "[SHORTCUT.lnk]", options, nullptr, &error)) {
        std::fprintf(stderr, "testchat: %s\n", error ? error->message : "no display");
        g_clear_error(&error);
        return 1;
    }
    Chat chat;
    // An explicit --title comes first, then the shortcut's name, then "chat".
    chat.title = title ? title : argc > 1 ? titleFromShortcut(argv[1]) : "chat";
    chat.logPath = logPath ? logPath : "";
    // Set before buildWindow, because the program class applies to windows created afterwards.
    // Without --class, a fixed default class is used.
    gdk_set_program_class(windowClass ? windowClass : "TXGuiFoundation");
    GtkWidget *window = buildWindow(chat);
    gtk_widget_show_all(window);
    gtk_main();
    // GOption allocated these strings with g_malloc, so they are released with g_free. chat
    // already holds its own copies.
    g_free(windowClass);
    g_free(title);
    g_free(logPath);
    return 0;
}
