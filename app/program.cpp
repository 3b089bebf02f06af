#include "app/program.hpp"

#include "app/process_role.hpp"
#include "app/subsystems.hpp"
#include "base/app_folders.hpp"
#include "base/app_log.hpp"
#include "base/private_folder.hpp"
#include "base/runtime_dir.hpp"
#include "shell/browser_environment.hpp"
#include "shell/host_settings.hpp"
#include "shell/login_state.hpp"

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
    auto guard = InstanceGuard::acquireIn(*runtime);
    if (!guard) {
        // A second start in the session is expected and not a failure.
        sayAndLog("not started: " + guard.error().reason + ".");
        return guard.error().busy ? 0 : 1;
    }
    auto mailbox = Mailbox::openFresh(*runtime);
    if (!mailbox) {
        sayAndLog("not started: " + mailbox.error() + ".");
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
    // The login cookies and the delivery log are for this user alone.
    if (const std::string why = makeAppFoldersPrivate(*folders); !why.empty())
        appLog("the program's folders stay open to others: " + why);
    const HostSettings hosts = HostSettings::load(folders->config);
    {
        BrowserEnvironment browser(hosts, *folders, extensionFolder());
        LoginState login;
        MainWindow main(*mailbox, browser, hosts, *folders, login);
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
    if (decideRole(argc - 1) == ProcessRole::SubProcess) {
        // Maps the shared mailbox (made when missing) and is done: the
        // browser's helpers are processes of their own here.
        (void)Mailbox::open();
        return 0;
    }
    return runMainRole(argc, argv, customize);
}

} // namespace vorlane
