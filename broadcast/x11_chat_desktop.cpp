#include "broadcast/x11_chat_desktop.hpp"

#include "base/default_opener.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>

namespace vorlane::broadcast {

namespace {

// Windows may vanish between two requests: their errors are expected, and
// Xlib's default handler would end the program.
class IgnoreXErrors {
public:
    explicit IgnoreXErrors(Display *display)
        : display_(display), previous_(XSetErrorHandler(&ignore)) {}
    ~IgnoreXErrors() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    IgnoreXErrors(const IgnoreXErrors &) = delete;
    IgnoreXErrors &operator=(const IgnoreXErrors &) = delete;

private:
    static int ignore(Display *, XErrorEvent *) { return 0; }
    Display *display_;
    XErrorHandler previous_;
};

struct XFreeDeleter {
    void operator()(void *data) const {
        if (data)
            XFree(data);
    }
};
template <typename T> using XPointer = std::unique_ptr<T, XFreeDeleter>;

// Deeper window trees than this are taken as broken (a loop while windows move).
constexpr int kMaxTreeDepth = 64;

// A window property of 32-bit items (XLib hands them over as longs).
std::vector<unsigned long> cardinals(Display *display, Window window, const char *name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *raw = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format,
                           &count, &after, &raw) != Success)
        return {};
    XPointer<unsigned char> data(raw);
    if (actualType != type || format != 32)
        return {};
    const auto *items = reinterpret_cast<const unsigned long *>(raw);
    return {items, items + count};
}

std::string windowClass(Display *display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return {};
    const XPointer<char> name(hint.res_name), windowClass(hint.res_class);
    return windowClass ? windowClass.get() : "";
}

std::optional<std::string> netWmName(Display *display, Window window) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *raw = nullptr;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1 << 16,
                           False, utf8, &actualType, &format, &count, &after, &raw) != Success)
        return std::nullopt;
    XPointer<unsigned char> data(raw);
    if (actualType != utf8 || format != 8 || !raw)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(raw), count);
}

// WM_NAME in whatever encoding it declares (Latin-1, compound text, UTF-8).
std::string wmName(Display *display, Window window) {
    XTextProperty text{};
    if (!XGetWMName(display, window, &text) || !text.value)
        return {};
    XPointer<unsigned char> value(text.value);
    char **list = nullptr;
    int count = 0;
    std::string name;
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list) {
        if (count > 0 && list[0])
            name = list[0];
        XFreeStringList(list);
    }
    return name;
}

bool isRegularFile(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void X11ChatDesktop::CloseDisplay::operator()(Display *display) const {
    XCloseDisplay(display);
}

X11ChatDesktop::X11ChatDesktop() : display_(XOpenDisplay(nullptr)) {}

X11ChatDesktop::~X11ChatDesktop() = default;

bool X11ChatDesktop::openShortcut(const std::string &path) {
    return isRegularFile(path) && openPath(path);
}

bool X11ChatDesktop::hasWindowManager() {
    Display *d = display_.get();
    const auto check = cardinals(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !check.empty() && check.front() != None;
}

std::vector<WindowId> X11ChatDesktop::stackingTopFirst() {
    Display *d = display_.get();
    std::vector<WindowId> windows =
        cardinals(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (windows.empty() && !hasWindowManager()) {
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
            const XPointer<Window> owned(children);
            windows.assign(children, children + count);
        }
    }
    // Both lists run from the bottom of the stack upwards.
    return {windows.rbegin(), windows.rend()};
}

std::vector<TopLevelWindow> X11ChatDesktop::topLevelWindows() {
    if (!display_)
        return {};
    Display *d = display_.get();
    IgnoreXErrors ignore(d);
    std::vector<TopLevelWindow> windows;
    for (const WindowId id : stackingTopFirst()) {
        TopLevelWindow window{id, windowClass(d, id), {}};
        window.title = netWmName(d, id).value_or(wmName(d, id));
        windows.push_back(std::move(window));
    }
    return windows;
}

void X11ChatDesktop::activate(WindowId window) {
    if (!display_)
        return;
    Display *d = display_.get();
    IgnoreXErrors ignore(d);
    if (hasWindowManager()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // a pager: the user's own request
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, DefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XMapRaised(d, window);
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
    }
    XFlush(d);
}

bool X11ChatDesktop::hasFocus(WindowId window) {
    if (!display_)
        return false;
    Display *d = display_.get();
    IgnoreXErrors ignore(d);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // The focus may sit on a child of the top-level window.
    while (focus != None && focus != PointerRoot && focus != DefaultRootWindow(d)) {
        if (focus == window)
            return true;
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, focus, &root, &parent, &children, &count))
            return false;
        const XPointer<Window> owned(children);
        focus = parent;
    }
    return false;
}

std::optional<WindowRect> X11ChatDesktop::windowRect(WindowId window) {
    if (!display_)
        return std::nullopt;
    Display *d = display_.get();
    IgnoreXErrors ignore(d);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, window, &attributes))
        return std::nullopt;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return std::nullopt;
    WindowRect rect{x, y, attributes.width, attributes.height};
    // The outer rectangle includes the window manager's frame.
    const auto frame = cardinals(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (frame.size() == 4) {
        const int left = int(frame[0]), right = int(frame[1]), top = int(frame[2]),
                  bottom = int(frame[3]);
        rect = {x - left, y - top, rect.width + left + right, rect.height + top + bottom};
    }
    return rect;
}

bool X11ChatDesktop::clickReaches(WindowId window, int x, int y) {
    if (!display_)
        return false;
    Display *d = display_.get();
    IgnoreXErrors ignore(d);
    const Window root = DefaultRootWindow(d);
    // Down from the root to the deepest mapped window holding the point: the
    // one the server gives the click to.
    Window at = root;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        int localX = 0, localY = 0;
        Window child = None;
        if (!XTranslateCoordinates(d, root, at, x, y, &localX, &localY, &child))
            return false;
        if (child == None)
            break;
        at = child;
    }
    // Up from there: the target (or the frame around it) must be on the way.
    for (int depth = 0; depth < kMaxTreeDepth && at != None && at != root; ++depth) {
        if (at == window)
            return true;
        Window treeRoot = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, at, &treeRoot, &parent, &children, &count))
            return false;
        const XPointer<Window> owned(children);
        at = parent;
    }
    return false;
}

void X11ChatDesktop::clickAt(int x, int y) {
    if (!display_)
        return;
    Display *d = display_.get();
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XTestFakeButtonEvent(d, Button1, True, CurrentTime);
    XTestFakeButtonEvent(d, Button1, False, CurrentTime);
    XFlush(d);
}

void X11ChatDesktop::press(ChatKey key) {
    if (!display_)
        return;
    Display *d = display_.get();
    KeySym modifier = NoSymbol, main = NoSymbol;
    switch (key) {
    case ChatKey::CtrlV:
        modifier = XK_Control_L, main = XK_v;
        break;
    case ChatKey::AltS:
        modifier = XK_Alt_L, main = XK_s;
        break;
    case ChatKey::Esc:
        main = XK_Escape;
        break;
    case ChatKey::Space:
        main = XK_space;
        break;
    }
    const KeyCode modifierCode = modifier == NoSymbol ? 0 : XKeysymToKeycode(d, modifier);
    const KeyCode mainCode = XKeysymToKeycode(d, main);
    if (mainCode == 0)
        return;
    if (modifierCode)
        XTestFakeKeyEvent(d, modifierCode, True, CurrentTime);
    XTestFakeKeyEvent(d, mainCode, True, CurrentTime);
    XTestFakeKeyEvent(d, mainCode, False, CurrentTime);
    if (modifierCode)
        XTestFakeKeyEvent(d, modifierCode, False, CurrentTime);
    XFlush(d);
}

} // namespace vorlane::broadcast
