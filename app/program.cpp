#include "app/program.hpp"

#include "app/process_role.hpp"
#include "app/subsystems.hpp"
#include "base/app_folders.hpp"
#include "base/app_log.hpp"
#include "base/runtime_dir.hpp"
#include "shell/browser_environment.hpp"
#include "shell/host_settings.hpp"

#include "channel/instance_guard.hpp"
#include "channel/mailbox.hpp"
#include "channel/malloc_tuning.hpp"
#include "channel/port_server.hpp"
#include "shell/main_window.hpp"

#include <gtk/gtk.h>
#include <optional>
#include <string>

namespace vorlane {

namespace {

int runMainRole(int &argc, char **&argv, const std::function<void(MainWindow &)> &customize) {
    auto runtime = runtimeDir();
    if (!runtime) {
        sayAndLog("not started: no private runtime folder (XDG_RUNTIME_DIR) is available.");
        return 1;
    }
    std::string why;
    bool busy = false;
    auto guard = InstanceGuard::acquireIn(*runtime, why, busy);
    if (!guard) {
        // A second start in the session is expected and not a failure.
        sayAndLog("not started: " + why + ".");
        return busy ? 0 : 1;
    }
    std::optional<Mailbox> mailbox = Mailbox::openFresh(*runtime, why);
    if (!mailbox) {
        sayAndLog("not started: " + why + ".");
        return 1;
    }
    // Ports of earlier runs that died; no live process answers on them.
    removeStalePorts(*runtime);
    keepFreedMemoryForReuse();
    // The window class the desktop entry's StartupWMClass names, whatever
    // the executable is called, so docks group the windows with the launcher.
    g_set_prgname("vorlane");
    gdk_set_program_class("Vorlane");
    gtk_init(&argc, &argv);
    g_set_application_name("禾风淘客助手");
    gtk_window_set_default_icon_name("com.vorlane.Vorlane");
    std::optional<AppFolders> folders = AppFolders::resolve();
    if (!folders) {
        sayAndLog("not started: no home folder is known (set HOME or XDG_DATA_HOME).");
        return 1;
    }
    const HostSettings hosts = HostSettings::load(folders->config);
    {
        BrowserEnvironment browser(hosts, *folders, extensionFolder());
        MainWindow main(*mailbox, browser, hosts, *folders);
        addSubsystems(main);
        if (customize)
            customize(main);
        main.show();
        gtk_main();
        // A new start may pass the guard while this one is still ending.
        guard->release();
    }
    return 0;
}

} // namespace

int runProgram(int argc, char **argv, const std::function<void(MainWindow &)> &customize) {
    if (decideRole(argc - 1) == ProcessRole::SubProcess)
        return 0;
    return runMainRole(argc, argv, customize);
}

} // namespace vorlane
