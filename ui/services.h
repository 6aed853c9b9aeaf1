#pragma once
// What the user interface reaches the world through. The desktop program passes the real
// implementations; tests pass scripted ones and still drive the real windows.

#include <functional>
#include <iosfwd>
#include <memory>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/shell.h"
#include "platform/speech/speech_client.h"

namespace sorrelin {

struct Services {
    platform::Dialogs& dialogs;
    platform::Shell& shell;
    // Makes the speech engine when a conversion starts, so a bad engine choice is reported
    // by the Convert action rather than at start-up.
    std::function<std::unique_ptr<platform::SpeechClient>()> makeSpeechClient;
    // Console lines go to `out`, diagnostics to `err`.
    std::ostream& out;
    std::ostream& err;
};

}  // namespace sorrelin
