#pragma once
// The desktop shell: opens a document with the application associated with its type.

#include <memory>
#include <string>

namespace sorrelin::platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Starts the associated application on `path` and returns at once, without waiting
    // for it and without learning whether it could open the file.
    virtual void openDocument(const std::string& path) = 0;
};

std::unique_ptr<Shell> makeDesktopShell();

}  // namespace sorrelin::platform
