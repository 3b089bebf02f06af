/*
 * Drives and inspects the X display for tests through one Xlib connection. It finds client windows
 * by title and owning pid through the window manager's EWMH properties, reads geometry, state and
 * size hints, and injects pointer and key events with XTest. A process-wide error handler,
 * installed once, swallows BadWindow, so a window that closes between listing and reading simply
 * matches nothing. Methods that send requests end with XSync or XFlush, so the requests leave
 * before the method returns.
 */
#include "tests/support/x11_probe.hpp"

#include <cstdio>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <mutex>
#include <stdexcept>
#include <time.h>

namespace vorlane::test {

namespace {

XErrorHandler previousHandler = nullptr;

// A window listed a moment ago may be gone by the time its properties are
// read (a dialog closing); it then matches nothing. Xlib's own handler would
// end the test program.
int ignoreVanishedWindows(Display *display, XErrorEvent *error) {
    if (error->error_code == BadWindow)
        return 0;
    // Other errors go to the handler that was in place before, or are ignored when there was none.
    return previousHandler ? previousHandler(display, error) : 0;
}

std::vector<unsigned long> windowList(Display *d, Window window, const char *property) {
    Atom type;
    int format;
    unsigned long count = 0, rest = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> list;
    // Reads up to 4096 32-bit items; Xlib returns format-32 data as an array of C longs, hence
    // unsigned long. A missing property or any other format gives an empty list.
    if (XGetWindowProperty(d, window, XInternAtom(d, property, False), 0, 4096, False,
                           AnyPropertyType, &type, &format, &count, &rest, &data) == Success &&
        data && format == 32) {
        auto *items = reinterpret_cast<unsigned long *>(data);
        list.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return list;
}

std::string utf8Title(Display *d, Window window) {
    Atom type;
    int format;
    unsigned long count = 0, rest = 0;
    unsigned char *data = nullptr;
    std::string title;
    // Only a _NET_WM_NAME of type UTF8_STRING is read; without one the title is empty.
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &rest,
                           &data) == Success &&
        data)
        title.assign(reinterpret_cast<char *>(data), count);
    if (data)
        XFree(data);
    return title;
}

} // namespace


X11Probe::X11Probe() : display_(XOpenDisplay(nullptr)) {
    if (!display_)
        throw std::runtime_error("no X display");
    static std::once_flag installed;
    // Installed once per process, because every probe shares the handler and previousHandler must
    // keep the handler that was first replaced.
    std::call_once(installed, [] { previousHandler = XSetErrorHandler(ignoreVanishedWindows); });
}

X11Probe::~X11Probe() {
    XCloseDisplay(display_);
}

std::optional<unsigned long> X11Probe::findByTitle(const std::string &title, long pid) {
    for (unsigned long window :
         windowList(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST")) {
        const auto owner = windowList(display_, window, "_NET_WM_PID");
        // A window whose _NET_WM_PID is missing or holds more than one value never matches.
        if (utf8Title(display_, window) == title && owner.size() == 1 && long(owner[0]) == pid)
            return window;
    }
    return std::nullopt;
}

X11Probe::Geometry X11Probe::geometry(unsigned long window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child;
    // Window attributes give a position relative to the parent, which is often a frame;
    // translating (0,0) to the root gives the position on screen.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::vector<std::string> X11Probe::netWmState(unsigned long window) {
    std::vector<std::string> names;
    for (unsigned long atom : windowList(display_, window, "_NET_WM_STATE")) {
        char *name = XGetAtomName(display_, atom);
        names.emplace_back(name ? name : "");
        if (name)
            XFree(name);
    }
    return names;
}

bool X11Probe::hasState(unsigned long window, const std::string &state) {
    for (const auto &name : netWmState(window))
        if (name == state)
            return true;
    return false;
}

std::pair<int, int> X11Probe::minimumSize(unsigned long window) {
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(display_, window, &hints, &supplied);
    // Zero when the window set no minimum size.
    return (hints.flags & PMinSize) ? std::pair{hints.min_width, hints.min_height}
                                    : std::pair{0, 0};
}

void X11Probe::resize(unsigned long window, int width, int height) {
    XResizeWindow(display_, window, width, height);
    XFlush(display_);
}

void X11Probe::press(int x, int y) {
    // Screen -1 means the current screen. The button stays down until release().
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
}

void X11Probe::glide(int fromX, int fromY, int toX, int toY) {
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
        // The window manager follows a moving pointer, not a jump.
        struct timespec pause {
            0, 30'000'000
        };
        nanosleep(&pause, nullptr);
        // The steps are linear: from (0,0) to (100,50) the first lands on (10,5) and the tenth on
        // (100,50).
        XTestFakeMotionEvent(display_, -1, fromX + (toX - fromX) * i / kSteps,
                             fromY + (toY - fromY) * i / kSteps, CurrentTime);
        XSync(display_, False);
    }
}

void X11Probe::release() {
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void X11Probe::pressEscape(unsigned long window) {
    XRaiseWindow(display_, window);
    // Focus is set and synced before the key events so that they reach this window.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    const KeyCode escape = XKeysymToKeycode(display_, XK_Escape);
    XTestFakeKeyEvent(display_, escape, True, CurrentTime);
    XTestFakeKeyEvent(display_, escape, False, CurrentTime);
    XFlush(display_);
}

void X11Probe::type(unsigned long window, const std::string &text) {
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (char c : text) {
        // Printable ASCII characters share their values with their keysyms, so the character is
        // used directly; tab and newline map to their keys.
        const KeySym sym = c == '\t' ? XK_Tab : c == '\n' ? XK_Return : static_cast<KeySym>(c);
        const KeyCode code = XKeysymToKeycode(display_, sym);
        // Characters with no key in the current keymap are skipped.
        if (code == 0)
            continue;
        // The keysym on the key's shifted level needs Shift held.
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
        // For 'A' the key's level-0 keysym is 'a', so Shift is held; for 'a' it is not.
        if (shifted)
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        XSync(display_, False);
    }
    XFlush(display_);
}

unsigned long X11Probe::pixel(int x, int y) {
    XImage *image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    // Keeps the low 24 bits, so comparisons ignore any bits above them.
    const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
}

int X11Probe::screenWidth() const {
    return DisplayWidth(display_, DefaultScreen(display_));
}
int X11Probe::screenHeight() const {
    return DisplayHeight(display_, DefaultScreen(display_));
}

} // namespace vorlane::test
