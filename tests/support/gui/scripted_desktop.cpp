/*
 * Choosers take the next answer from a queue and the boxes go into one shared list, so a test
 * fills the queues before running its code and reads the boxes and counters afterwards.
 */
#include "tests/support/gui/scripted_desktop.h"

#include <stdexcept>

namespace sorrelin::test {

namespace {

std::optional<std::string> nextAnswer(std::deque<std::optional<std::string>>& answers,
                                      const char* chooser) {
    if (answers.empty())
        throw std::logic_error(std::string("no scripted answer for the ") + chooser);
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

std::optional<std::string> ScriptedDialogs::chooseFile() {
    // Counted before the answer is taken, so a chooser that ends in the logic_error counts too.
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

// Drops unused answers as well as the boxes and counters.
void ScriptedDialogs::reset() { *this = ScriptedDialogs(); }

}  // namespace sorrelin::test
