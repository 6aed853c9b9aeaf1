// sorrelin-cli: the desktop program's import and conversion, driven from a terminal.

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/console.h"
#include "platform/interruption.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    sorrelin::platform::useUtf8Console();
    // Ctrl-C, `kill` or a closed terminal: what is being written is removed, and the exit
    // status says which signal it was (130, 143, 129).
    sorrelin::platform::installInterruptionHandling(
        "sorrelin-cli", sorrelin::platform::InterruptionEnding::ExitStatus);
    const std::vector<std::string> arguments = sorrelin::platform::commandLineArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    return sorrelin::cli::run(static_cast<int>(arguments.size()), pointers.data(), std::cout,
                              std::cerr);
}
