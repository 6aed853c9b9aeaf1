// sorrelin-cli: the desktop program's import and conversion, driven from a terminal.

#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) { return sorrelin::cli::run(argc, argv, std::cout, std::cerr); }
