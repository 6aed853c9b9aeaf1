#pragma once
// sorrelin-cli run the way a user runs it: from a working folder of its own, with a home folder
// of its own (so the default output folder is never the real "Downloads"), and with no speech
// settings inherited from whoever runs the tests.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {

// The sorrelin-cli of this build.
std::string sorrelinCliPath();

class CliWorld {
public:
    CliWorld();

    // The working folder, where the edit file lands by default.
    const std::filesystem::path& work() const { return work_; }
    // HOME for the child: holds "Downloads", the default output folder.
    const std::filesystem::path& home() const { return home_; }
    std::string inWork(const std::string& name) const { return (work_ / name).string(); }

    // Runs sorrelin-cli in work() with HOME set to home() and the SORRELIN_SPEECH variables
    // unset, then `environment` applied on top.
    ProcessResult run(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::optional<std::string>>& environment = {},
                      bool errorStreamIsTerminal = false) const;

    // The same, started and left running.
    std::unique_ptr<RunningProcess> start(
        const std::vector<std::string>& arguments,
        const std::map<std::string, std::optional<std::string>>& environment = {}) const;

private:
    ProcessOptions options(const std::map<std::string, std::optional<std::string>>& environment,
                           bool errorStreamIsTerminal) const;

    ScratchDir scratch_;
    std::filesystem::path work_;
    std::filesystem::path home_;
};

}  // namespace sorrelin::test
