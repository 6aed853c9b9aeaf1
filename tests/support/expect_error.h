#pragma once
// Checks that an action fails the way a user would be told: with the expected kind of error and
// a message that names what was wrong. Used as EXPECT_TRUE(throwsNaming<IoError>(...)), so a
// failure points at the test's own line and shows the whole message.

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace sorrelin::test {

// Success when `message` holds every one of `words` and none of `absent` (a secret, the text
// of a document); otherwise says which.
testing::AssertionResult messageNames(const std::string& message,
                                      const std::vector<std::string>& words,
                                      const std::vector<std::string>& absent = {});

// A type's name as written in the code, for a failure that got the wrong kind of error.
std::string kindName(const std::type_info& type);

// Success when `action` throws an `E` whose message holds every one of `words` and none of
// `absent`.
template <class E, class Action>
testing::AssertionResult throwsNaming(Action&& action, const std::vector<std::string>& words,
                                      const std::vector<std::string>& absent = {}) {
    try {
        action();
    } catch (const E& error) {
        return messageNames(error.what(), words, absent);
    } catch (const std::exception& error) {
        return testing::AssertionFailure() << "threw " << kindName(typeid(error)) << " instead of "
                                           << kindName(typeid(E)) << ": " << error.what();
    }
    return testing::AssertionFailure() << "no error was thrown";
}

// Success when `action` throws an `E` whose message is exactly `message`.
template <class E, class Action>
testing::AssertionResult throwsMessage(Action&& action, const std::string& message) {
    try {
        action();
    } catch (const E& error) {
        if (error.what() == message) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "the message is\n  " << error.what() << "\nnot\n  " << message;
    } catch (const std::exception& error) {
        return testing::AssertionFailure() << "threw " << kindName(typeid(error)) << " instead of "
                                           << kindName(typeid(E)) << ": " << error.what();
    }
    return testing::AssertionFailure() << "no error was thrown";
}

// The message of the `E` that `action` throws, for checks beyond the words it holds (where it
// starts, how it ends); nothing when no error was thrown. Another kind of error goes up and
// fails the test with its own message.
template <class E, class Action>
std::optional<std::string> messageOf(Action&& action) {
    try {
        action();
    } catch (const E& error) {
        return error.what();
    }
    return std::nullopt;
}

}  // namespace sorrelin::test
