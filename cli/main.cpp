// sorrelin-cli: the desktop program's import and conversion, driven from a terminal.

#include <clocale>
#include <iostream>

#include "cli/commands.h"
#include "platform/interruption.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Ctrl-C, `kill` or a closed terminal: what is being written is removed, and the exit
    // status says which signal it was (130, 143, 129).
    sorrelin::platform::installInterruptionHandling(
        "sorrelin-cli", sorrelin::platform::InterruptionEnding::ExitStatus);
    return sorrelin::cli::run(argc, argv, std::cout, std::cerr);
}
