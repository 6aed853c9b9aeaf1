/*
 * Runs the command-line program in a private pair of work and home folders under one scratch
 * directory. Both the waiting and the background way of running it take their folder and
 * environment from the same options builder, so they differ only in how the process is handled.
 */
#include "tests/support/cli_world.h"

namespace sorrelin::test {

std::string sorrelinCliPath() { return SORRELIN_BINARY_DIR "/sorrelin-cli"; }

// Both paths are built from scratch_, which must therefore stay declared before them in the class.
CliWorld::CliWorld() : work_(scratch_.path() / "work"), home_(scratch_.path() / "home") {
    std::filesystem::create_directories(work_);
    std::filesystem::create_directories(home_);
}

ProcessResult CliWorld::run(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::optional<std::string>>& environment,
                            bool errorStreamIsTerminal) const {
    return runProcess(sorrelinCliPath(), arguments, options(environment, errorStreamIsTerminal));
}

std::unique_ptr<RunningProcess> CliWorld::start(
    const std::vector<std::string>& arguments,
    const std::map<std::string, std::optional<std::string>>& environment) const {
    return std::make_unique<RunningProcess>(sorrelinCliPath(), arguments,
                                            options(environment, false));
}

ProcessOptions CliWorld::options(
    const std::map<std::string, std::optional<std::string>>& environment,
    bool errorStreamIsTerminal) const {
    ProcessOptions options;
    options.workingDirectory = work_;
    options.environment = {{"HOME", home_.string()},
                           {"SORRELIN_SPEECH", std::nullopt},
                           {"SORRELIN_SPEECH_URL", std::nullopt},
                           {"SORRELIN_SPEECH_PARTS", std::nullopt}};
    // Applied last, so a test can replace any default, even HOME, or pass nullopt to unset a
    // further variable.
    for (const auto& [name, value] : environment) options.environment[name] = value;
    options.errorStreamIsTerminal = errorStreamIsTerminal;
    return options;
}

}  // namespace sorrelin::test
