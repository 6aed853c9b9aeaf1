// The desktop program, started for real on the test display, ended by SIGTERM, SIGINT and
// SIGHUP: it goes away by that signal, as the system's default would have it, after saying so
// in one line (its temporary files, none here, are removed first; tests/platform/
// interruption_test.cpp shows them removed).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

// Whether the process `pid` catches `signal` yet, from the kernel's own record of it.
bool catches(int pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("SigCgt:")) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1u;
    }
    return false;
}

TEST(InterruptedWindow, EndsByTheSignalAndSaysSo) {
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"},
                                       std::pair{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        ScratchDir home;
        ProcessOptions options;
        options.workingDirectory = home.path();
        options.environment = {{"HOME", home.path().string()}};
        RunningProcess window(SORRELIN_BINARY_DIR "/sorrelin", {}, options);
        for (int round = 0; round < 1000 && !catches(window.pid(), signal); ++round)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(catches(window.pid(), signal)) << "the program never handled " << name;

        kill(window.pid(), signal);
        const ProcessResult result = window.wait();

        EXPECT_EQ(result.exitCode, 128 + signal) << result.err;
        EXPECT_NE(result.err.find(std::string("sorrelin: interrupted by ") + name +
                                  "; no half-written file was left behind.\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace sorrelin::test
