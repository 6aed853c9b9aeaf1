#pragma once
// A virtual display (Xvfb) of a test's own, for a window test that sends real input through
// the X server: its clicks then never land in the window of another test that shares the
// common display.

namespace sorrelin::test {

// When the environment asks for it (SORRELIN_TEST_OWN_DISPLAY=1, which tests/CMakeLists.txt
// sets for such tests), starts Xvfb on a free display number and points DISPLAY at it. The
// server ends with the test process. Throws std::runtime_error when Xvfb cannot start.
void startOwnDisplayIfAsked();

}  // namespace sorrelin::test
