#pragma once
// The choosers and message boxes the actions open. Each call is modal: it returns when the
// user has closed the dialog. The real implementation is native (wxWidgets); tests script it.

#include <memory>
#include <optional>
#include <string>

namespace sorrelin::platform {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The full path of one existing file, or nothing when the user cancelled.
    virtual std::optional<std::string> chooseFile() = 0;
    // The path of a folder, or nothing when the user cancelled.
    virtual std::optional<std::string> chooseFolder() = 0;

    virtual void showInformation(const std::string& title, const std::string& text) = 0;
    virtual void showError(const std::string& title, const std::string& text) = 0;
};

// Native dialogs with no owner window, no title, filter or start folder of the program's own.
std::unique_ptr<Dialogs> makeNativeDialogs();

}  // namespace sorrelin::platform
