#pragma once
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vorlane {

class CommandDispatcher;
struct HostSettings;
struct LoginState;
struct AppFolders;
typedef struct _WebKitWebContext WebKitWebContext;

// What a subsystem may use of the program. Subsystems register through
// this interface and never see the main window's class, so each can be
// hosted by a test window as well as by the real one.
class SubsystemHost {
public:
    virtual ~SubsystemHost() = default;

    // Where the subsystem adds its command handlers.
    virtual CommandDispatcher &dispatcher() = 0;
    // Runs a script text in the main frame of the page shown; dropped when
    // no page is shown or the page shown is not at an address of the
    // program's own (the bundle's pages, the maker's site).
    virtual void runScriptInPage(const std::string &script) = 0;
    // A runner of scripts in the main frame of the page with this web page id
    // (the sender of a command), working only while that page still shows
    // the origin it shows now; it drops scripts when no such page exists.
    virtual std::function<void(const std::string &)> scriptRunnerForPage(uint32_t webPageId) = 0;
    // The window that owns the subsystem's dialogs and modal windows.
    virtual GtkWindow *ownerWindow() = 0;
    virtual const HostSettings &hosts() const = 0;
    virtual const AppFolders &folders() const = 0;
    // The browser's web context: its views share the cookie store in the
    // cache folder and the web-process extension.
    virtual WebKitWebContext *webContext() = 0;
    // The program's one login state: the login subsystem replaces it at each
    // completed sign-in, the others read it at each request.
    virtual LoginState &login() = 0;
    // Runs once the start pages are opened (the group folder exists then).
    virtual void whenStarted(std::function<void()> task) = 0;
};

} // namespace vorlane
