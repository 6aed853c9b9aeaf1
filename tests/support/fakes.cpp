/*
 * Plays scripted dialog answers and records what the code under test shows or asks to have spoken.
 * Choosers take answers from the front of their queues, while message boxes are appended to one
 * list. A speech request is recorded when built, and its path is filled in when it is saved.
 */
#include "tests/support/fakes.h"

#include <stdexcept>

#include "platform/errors.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::testing {

namespace {

std::optional<std::string> nextAnswer(std::deque<std::optional<std::string>>& answers,
                                      const char* chooser) {
    // An exhausted script is a mistake in the test and throws, unlike a scripted nullopt, which is
    // a Cancel. The chooser has already been counted by then.
    if (answers.empty()) throw std::logic_error(std::string("no scripted answer for the ") + chooser);
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

std::optional<std::string> ScriptedDialogs::chooseFile() {
    ++fileChoosersOpened;
    return nextAnswer(fileAnswers, "file chooser");
}

std::optional<std::string> ScriptedDialogs::chooseFolder() {
    ++folderChoosersOpened;
    return nextAnswer(folderAnswers, "folder chooser");
}

void ScriptedDialogs::showInformation(const std::string& title, const std::string& text) {
    boxes.push_back({"information", title, text});
}

void ScriptedDialogs::showError(const std::string& title, const std::string& text) {
    boxes.push_back({"error", title, text});
}

void ScriptedDialogs::reset() { *this = ScriptedDialogs(); }

class RecordedRequest : public platform::SpeechRequest {
public:
    // Keeps an index, not a pointer, because building further requests can reallocate the calls
    // vector. The client must outlive the request.
    RecordedRequest(RecordingSpeechClient& client, std::size_t call) : client_(client), call_(call) {}

    void saveTo(const std::string& path) override {
        SpeechCall& call = client_.calls.at(call_);
        call.path = path;
        ++client_.saves_;
        // Saves are counted across all requests in the order they happen, not the order they were
        // built: with failAtSave 2, the second save throws. Its path is already recorded, but no
        // file is written.
        if (client_.failAtSave && client_.saves_ == *client_.failAtSave)
            throw ServiceError("the test speech service refused " + path);
        writeFile(path, RecordingSpeechClient::fileContent(call));
    }

private:
    RecordingSpeechClient& client_;
    std::size_t call_;
};

std::unique_ptr<platform::SpeechRequest> RecordingSpeechClient::buildRequest(
    const std::string& text, const std::string& languageCode) {
    calls.push_back({text, languageCode, ""});
    return std::make_unique<RecordedRequest>(*this, calls.size() - 1);
}

std::string RecordingSpeechClient::fileContent(const SpeechCall& call) {
    return call.languageCode + "\n" + call.text;
}

}  // namespace sorrelin::testing
