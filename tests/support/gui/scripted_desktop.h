#pragma once
// Scripted stand-ins for the desktop: dialogs that answer from a script and record what they
// showed, and a shell that records what it was asked to open.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/shell.h"

namespace sorrelin::test {

struct ShownBox {
    std::string kind;  // "information" or "error"
    std::string title;
    std::string text;
    bool operator==(const ShownBox&) const = default;
};

class ScriptedDialogs : public platform::Dialogs {
public:
    // Answers for the next choosers, in order; nullopt stands for Cancel.
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> folderAnswers;
    std::vector<ShownBox> boxes;
    int fileChoosersOpened = 0;
    int folderChoosersOpened = 0;

    std::optional<std::string> chooseFile() override;
    std::optional<std::string> chooseFolder() override;
    void showInformation(const std::string& title, const std::string& text) override;
    void showError(const std::string& title, const std::string& text) override;
    void reset();
};

class RecordingShell : public platform::Shell {
public:
    std::vector<std::string> opened;
    // When set, every open fails with this message, as a launcher without a handler does.
    std::optional<std::string> failure;
    void openDocument(const std::string& path, FailureReport onFailure) override {
        opened.push_back(path);
        if (failure) onFailure(*failure);
    }
};

}  // namespace sorrelin::test
