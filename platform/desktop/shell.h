#pragma once
// The desktop shell: opens a document with the application associated with its type.

#include <functional>
#include <memory>
#include <string>

namespace sorrelin::platform {

class Shell {
public:
    // Receives the user's text for a failed open, which names the file.
    using FailureReport = std::function<void(const std::string& message)>;

    virtual ~Shell() = default;
    // Starts the desktop's launcher on `path` and returns at once, without waiting for it or
    // for the editor it starts. When the launcher cannot be started or ends in failure (no
    // application opens files of this type), `onFailure` is called later, from the event
    // loop, with a message naming the file, so that the user can open it by hand.
    virtual void openDocument(const std::string& path, FailureReport onFailure) = 0;
};

std::unique_ptr<Shell> makeDesktopShell();

}  // namespace sorrelin::platform
