#include "tests/support/gui/own_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace sorrelin::test {

void startOwnDisplayIfAsked() {
    const char* asked = std::getenv("SORRELIN_TEST_OWN_DISPLAY");
    if (asked == nullptr || std::string(asked) != "1") return;

    // Xvfb picks a free display number itself and writes it to this pipe, which avoids the
    // race of guessing one that another test's server takes at the same moment.
    int numberPipe[2];
    if (pipe(numberPipe) != 0) throw std::runtime_error("pipe for Xvfb failed");
    std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(numberPipe[1]),
                                     "-screen",   "0",          "1024x768x24",
                                     "-nolisten", "tcp"};
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t server = -1;
    if (posix_spawnp(&server, "Xvfb", nullptr, nullptr, pointers.data(), environ) != 0)
        throw std::runtime_error("cannot start Xvfb for a display of the test's own");
    close(numberPipe[1]);

    std::string number;
    char c = 0;
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(numberPipe[0]);
    if (number.empty()) throw std::runtime_error("Xvfb gave no display number");
    setenv("DISPLAY", (":" + number).c_str(), 1);

    static const pid_t ownServer = server;
    std::atexit([] { kill(ownServer, SIGTERM); });
}

}  // namespace sorrelin::test
