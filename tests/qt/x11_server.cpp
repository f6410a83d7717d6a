/*
 * Moves the pointer, reads its picture and takes the clipboard over a display connection held from
 * construction to destruction. Open must return true before the other calls, which need that
 * display.
 */
#include "x11_server.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <thread>

namespace x11test {

struct Server::Connection {
    Display* d = XOpenDisplay(nullptr);
    ~Connection() {
        if (d) XCloseDisplay(d);
    }
};

Server::Server() : c_(std::make_unique<Connection>()) {}
Server::~Server() = default;

bool Server::Open() const { return c_->d != nullptr; }

void Server::PointerTo(int x, int y) {
    XWarpPointer(c_->d, None, DefaultRootWindow(c_->d), 0, 0, 0, 0, x, y);
    // Xlib queues requests, so this sends the move and waits until the server has handled it.
    XSync(c_->d, False);
}

Shown Server::Cursor() {
    Shown s;
    if (XFixesCursorImage* c = XFixesGetCursorImage(c_->d)) {
        // Copied before XFree releases the image; 24 by 24 gives 576 pixels.
        s = {c->width, c->height, c->xhot, c->yhot, {c->pixels, c->pixels + c->width * c->height}};
        XFree(c);
    }
    return s;
}

void Server::TakeClipboard() {
    Display* d = c_->d;
    // Never mapped, this window keeps the selection until the connection closes.
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), w, CurrentTime);
    XSync(d, False);
}

bool Server::Shows(const std::function<bool(const Shown&)>& test) {
    for (int i = 0; i < 300; ++i) {
        if (test(Cursor())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace x11test
