#pragma once
// Clicks made the way a user makes them: through the X server (its XTest extension), on a
// connection of their own, so the program receives them as real input events. Xlib stays
// inside the .cpp, where its macros cannot clash with anything.

#include <memory>

namespace sorrelin::test {

class XPointer {
public:
    XPointer();  // throws std::runtime_error without a display or without XTest
    ~XPointer();
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    // Moves the pointer to (x, y) on the screen, presses and releases the first button there,
    // and returns once the server has handed the events on.
    void clickAt(int x, int y);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace sorrelin::test
