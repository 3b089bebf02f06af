#pragma once
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace vorlane::test {

// Looks at top-level windows on the X display the way a window manager's
// client list shows them.
class X11Probe {
public:
    X11Probe();
    ~X11Probe();
    X11Probe(const X11Probe &) = delete;
    X11Probe &operator=(const X11Probe &) = delete;

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Geometry &) const = default;
    };

    // The top-level window of that title belonging to that process.
    std::optional<unsigned long> findByTitle(const std::string &title, long pid);
    Geometry geometry(unsigned long window);
    std::vector<std::string> netWmState(unsigned long window);
    bool hasState(unsigned long window, const std::string &state);
    std::pair<int, int> minimumSize(unsigned long window);
    void resize(unsigned long window, int width, int height);
    // The pointer as a user moves it (XTest): press the first button at a
    // point, glide to another in small steps, release.
    void press(int x, int y);
    void glide(int fromX, int fromY, int toX, int toY);
    void release();
    // Gives the window the keyboard and presses Escape there (XTest).
    void pressEscape(unsigned long window);
    // Gives the window the keyboard and types: letters, digits, punctuation
    // of a US layout, "\t" as Tab and "\n" as Return (XTest).
    void type(unsigned long window, const std::string &text);
    // The colour of a screen pixel, 0xRRGGBB.
    unsigned long pixel(int x, int y);
    int screenWidth() const;
    int screenHeight() const;

private:
    Display *display_;
};

} // namespace vorlane::test
