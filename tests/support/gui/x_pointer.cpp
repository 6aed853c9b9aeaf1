/*
 * Opens an X connection in the constructor, sends fake pointer events over it and closes it in the
 * destructor.
 */
#include "tests/support/gui/x_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace sorrelin::test {

struct XPointer::Connection {
    Display* display = nullptr;
};

XPointer::XPointer() : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(nullptr);
    if (connection_->display == nullptr) throw std::runtime_error("cannot open the display");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection_->display, &event, &error, &major, &minor)) {
        // The destructor does not run when the constructor throws, so the connection is closed by
        // hand.
        XCloseDisplay(connection_->display);
        throw std::runtime_error("the display has no XTest extension");
    }
}

XPointer::~XPointer() { XCloseDisplay(connection_->display); }

void XPointer::clickAt(int x, int y) {
    Display* display = connection_->display;
    // Screen -1 means the one the pointer is already on.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Xlib buffers requests, so this sends them and waits until the server has processed them.
    XSync(display, False);
}

}  // namespace sorrelin::test
