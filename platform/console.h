#pragma once
// What a program's console lines need before the first one is written.

#include <string>
#include <vector>

namespace sorrelin::platform {

// The program's arguments as UTF-8. On Windows they are read wide from the process's own
// command line, since `argv` holds them in the ANSI code page, which loses "été.pdf".
std::vector<std::string> commandLineArguments(int argc, char** argv);

// The terminal tool: on Windows the console shows the lines' UTF-8 as it is meant (its code
// page is put back at exit). Nothing to do elsewhere.
void useUtf8Console();

// The desktop program, a window program on Windows, has no console of its own: started from
// one, it writes its console lines there. Nothing to do elsewhere.
void attachParentConsole();

}  // namespace sorrelin::platform
