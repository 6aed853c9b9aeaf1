#pragma once
// The command line of sorrelin-cli: sub-commands, options and their checks, and the exit status.

#include <iosfwd>

namespace sorrelin::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the work failed; the reason is on the error stream
inline constexpr int kExitUsage = 2;    // the command line itself was wrong

// The prefix of every diagnostic, so a script's log shows which program complained.
inline constexpr const char* kErrorPrefix = "sorrelin-cli: error: ";

// Parses the arguments, runs the chosen sub-command and returns the exit status. Console lines
// and the listing go to `out`; diagnostics and the progress line go to `err`.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace sorrelin::cli
