/*
 * Arguments pass through byte for byte; the two console calls have nothing to do.
 */
#include "platform/console.h"

namespace sorrelin::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void useUtf8Console() {}

void attachParentConsole() {}

}  // namespace sorrelin::platform
