/*
 * Builds the failure texts behind the error-checking templates: which words a message lacks or
 * wrongly holds, and a readable name for an exception's type.
 */
#include "tests/support/expect_error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace sorrelin::test {

testing::AssertionResult messageNames(const std::string& message,
                                      const std::vector<std::string>& words,
                                      const std::vector<std::string>& absent) {
    // Collects every mismatch before answering, so one failure lists them all.
    std::string missing;
    for (const std::string& word : words)
        if (message.find(word) == std::string::npos) missing += "\n  lacks: " + word;
    for (const std::string& word : absent)
        if (message.find(word) != std::string::npos) missing += "\n  must not hold: " + word;
    if (missing.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the message\n  " << message << missing;
}

std::string kindName(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free. If
    // demangling fails, the mangled name is returned instead.
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? readable.get() : mangled;
}

}  // namespace sorrelin::test
