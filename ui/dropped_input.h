#pragma once
// Input that reaches the windows while an action works is dropped, not replayed afterwards:
// the window does not respond during an action, and a second click on "Convert" made while
// the first conversion runs must not start a second one once it is over.

#include <functional>

namespace sorrelin {

// Runs `action`, then throws away the clicks and keys that arrived meanwhile, whether the
// action ended normally or by an error (which then goes on up unchanged).
void runDroppingQueuedInput(const std::function<void()>& action);

}  // namespace sorrelin
