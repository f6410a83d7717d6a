// A connection of the test's own to the X server, apart from the program's: where the pointer
// is, and what the server draws for it. No X type shows here (X's macros clash with Qt's names).
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace x11test {

// The pointer the server draws, as its picture.
struct Shown {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const Shown&) const = default;
    // The same pointer, maybe at another step of its animation (a theme's hourglass turns).
    bool Like(const Shown& o) const { return width == o.width && height == o.height && xhot == o.xhot && yhot == o.yhot; }
};

class Server {
public:
    Server();  // the display of DISPLAY
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    bool Open() const;
    void PointerTo(int x, int y);
    Shown Cursor();
    // Asks the server, without letting the program's events run, until what it draws passes the
    // test; gives up after a few seconds (a bound on the wait, not a measure).
    bool Shows(const std::function<bool(const Shown&)>& test);
    // Another client of the server takes the clipboard, as another program the user copies in.
    void TakeClipboard();

private:
    struct Connection;
    std::unique_ptr<Connection> c_;
};

}  // namespace x11test
