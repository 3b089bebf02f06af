/*
 * Runs the program's main process. It opens the mailbox and leaves if this process is a
 * sub-process. Otherwise, under a single-instance guard, it builds the browser environment, the
 * main window and the subsystems' commands, then runs the GTK loop until the window closes.
 */
#include "program.hpp"

#include "app_paths.hpp"
#include "browser_environment.hpp"
#include "host_settings.hpp"
#include "process_role.hpp"
#include "product_commands.hpp"

#include "channel/instance_guard.hpp"
#include "channel/mailbox.hpp"
#include "channel/malloc_tuning.hpp"
#include "platform/login_window.hpp"
#include "shell/top_main.hpp"

#include <gtk/gtk.h>
#include <optional>

namespace vorlane {

namespace {

void runMainRole(Mailbox &mailbox, int &argc, char **&argv,
                 const std::function<void(TtopMain &)> &customize) {
    // An empty guard means another instance holds it; this start then returns without showing a
    // window.
    auto guard = InstanceGuard::acquire();
    if (!guard)
        return;
    keepFreedMemoryForReuse();
    gtk_init(&argc, &argv);
    g_set_application_name("禾风淘客助手");
    const HostSettings hosts = HostSettings::load();
    {
        BrowserEnvironment browser(hosts, executableFolder() + "/webext");
        TtopMain main(mailbox, browser, hosts);
        TfrmMMLogin login;
        addProductCommands(main);
        // Runs after the product commands are added, so customize sees the full command table and
        // may add to it.
        if (customize)
            customize(main);
        main.show();
        // Blocks until close() calls gtk_main_quit.
        gtk_main();
        // A new start may pass the guard while this one is still ending.
        guard->release();
    }
}

} // namespace

int runProgram(int argc, char **argv, const std::function<void(TtopMain &)> &customize) {
    std::optional<Mailbox> mailbox = Mailbox::open();
    if (!mailbox)
        return 0;
    // argc - 1 counts only the arguments after the program name.
    if (decideRole(argc - 1) == ProcessRole::SubProcess)
        return 0;
    runMainRole(*mailbox, argc, argv, customize);
    return 0;
}

} // namespace vorlane
