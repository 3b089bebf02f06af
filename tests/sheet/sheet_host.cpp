// The main program with the sheet commands, showing the pages named on its
// command line. The file chooser is the real one; a scripted user answers
// it with the picks in VORLANE_TEST_SHEET_PICKS (paths separated by ";",
// "cancel" to cancel), one per hOpenExcel.
#include "app/program.hpp"
#include "channel/command_table.hpp"
#include "sheet/sheet_commands.hpp"
#include "shell/main_window.hpp"
#include "tests/support/start_pages.hpp"

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

using namespace vorlane;

namespace {

std::deque<std::string> picks() {
    std::deque<std::string> out;
    const char *env = std::getenv("VORLANE_TEST_SHEET_PICKS");
    std::string rest = env ? env : "";
    for (size_t at; (at = rest.find(';')) != std::string::npos; rest.erase(0, at + 1))
        out.push_back(rest.substr(0, at));
    if (!rest.empty())
        out.push_back(rest);
    return out;
}

struct Answer {
    GtkDialog *dialog;
    std::string path;
    int polls = 0;
};

// The chooser loads the folder before it selects the file: wait for the
// selection, then confirm as a user would.
gboolean confirmWhenSelected(gpointer data) {
    auto *answer = static_cast<Answer *>(data);
    gchar *name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(answer->dialog));
    const bool selected = name && answer->path == name;
    g_free(name);
    if (!selected && ++answer->polls < 200)
        return G_SOURCE_CONTINUE;
    gtk_dialog_response(answer->dialog, selected ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
}

void answer(GtkDialog *dialog, std::deque<std::string> &queue) {
    const std::string pick = queue.empty() ? "cancel" : queue.front();
    if (!queue.empty())
        queue.pop_front();
    if (pick == "cancel") {
        gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
        return;
    }
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog), pick.c_str());
    // The timeout owns the answer and frees it when it stops.
    g_timeout_add_full(G_PRIORITY_DEFAULT, 50, confirmWhenSelected,
                       std::make_unique<Answer>(Answer{dialog, pick}).release(),
                       [](gpointer data) { std::unique_ptr<Answer>(static_cast<Answer *>(data)); });
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> pages(argv + 1, argv + argc);
    auto queue = std::make_shared<std::deque<std::string>>(picks());
    return runProgram(argc, argv, [&pages, queue](MainWindow &main) {
        test::openPagesAtStart(main, pages);
        GtkWindow *owner = main.window();
        sheet::addSheetCommands(main.dispatcher(), [owner, queue] {
            return sheet::chooseWorkbook(owner,
                                         [queue](GtkDialog *dialog) { answer(dialog, *queue); });
        });
    });
}
