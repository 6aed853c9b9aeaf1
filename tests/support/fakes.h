#pragma once
// Scripted stand-ins for the outside world: dialogs that answer from a script and record what
// they showed, a shell that records what it was asked to open, and a speech client that
// records every request and writes a small file for each.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/speech_client.h"

namespace sorrelin::testing {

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
    void openDocument(const std::string& path) override { opened.push_back(path); }
};

struct SpeechCall {
    std::string text;
    std::string languageCode;
    std::string path;  // empty until the request is saved
};

class RecordingSpeechClient : public platform::SpeechClient {
public:
    std::vector<SpeechCall> calls;
    // When set, saving the request with this 1-based number throws ServiceError (no file).
    std::optional<int> failAtSave;

    std::unique_ptr<platform::SpeechRequest> buildRequest(const std::string& text,
                                                          const std::string& languageCode) override;
    // What a saved file holds: the language code, a newline and the text.
    static std::string fileContent(const SpeechCall& call);

private:
    int saves_ = 0;
    friend class RecordedRequest;
};

}  // namespace sorrelin::testing
