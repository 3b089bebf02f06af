#include "app/program.hpp"

#include "app/process_role.hpp"
#include "app/subsystems.hpp"
#include "base/app_folders.hpp"
#include "shell/browser_environment.hpp"
#include "shell/host_settings.hpp"

#include "channel/instance_guard.hpp"
#include "channel/mailbox.hpp"
#include "channel/malloc_tuning.hpp"
#include "shell/main_window.hpp"

#include <cstdio>
#include <gtk/gtk.h>
#include <optional>

namespace vorlane {

namespace {

void runMainRole(Mailbox &mailbox, int &argc, char **&argv,
                 const std::function<void(MainWindow &)> &customize) {
    auto guard = InstanceGuard::acquire();
    if (!guard)
        return;
    keepFreedMemoryForReuse();
    gtk_init(&argc, &argv);
    g_set_application_name("禾风淘客助手");
    std::optional<AppFolders> folders = AppFolders::resolve();
    if (!folders) {
        std::fprintf(stderr, "Vorlane: no home folder is known (set HOME or XDG_DATA_HOME).\n");
        return;
    }
    const HostSettings hosts = HostSettings::load(folders->config);
    {
        BrowserEnvironment browser(hosts, *folders, executableFolder() + "/webext");
        MainWindow main(mailbox, browser, hosts, *folders);
        addSubsystems(main);
        if (customize)
            customize(main);
        main.show();
        gtk_main();
        // A new start may pass the guard while this one is still ending.
        guard->release();
    }
}

} // namespace

int runProgram(int argc, char **argv, const std::function<void(MainWindow &)> &customize) {
    std::optional<Mailbox> mailbox = Mailbox::open();
    if (!mailbox)
        return 0;
    if (decideRole(argc - 1) == ProcessRole::SubProcess)
        return 0;
    runMainRole(*mailbox, argc, argv, customize);
    return 0;
}

} // namespace vorlane
