#pragma once
// The temporary files of AtomicFile by name, and the removal of those whose writer is gone.
//
// A temporary file for "<folder>/<name>" is "<folder>/.<name>.<tag>.tmp", where the tag is
// kTemporaryTagLength letters and digits. Its writer holds an flock() on it from the moment it
// is made until it is renamed or removed, so a temporary file that can be locked has no writer
// any more: the process was killed outright (SIGKILL, a power loss) before it could clean up.

#include <string>
#include <string_view>

namespace sorrelin::platform {

inline constexpr std::size_t kTemporaryTagLength = 6;

// ".<name>.<tag>.tmp"
std::string temporaryNameFor(std::string_view name, std::string_view tag);

// A fresh tag of kTemporaryTagLength random letters and digits.
std::string randomTemporaryTag();

// Whether `entry` is a temporary file name made for `name` by temporaryNameFor().
bool isTemporaryNameFor(std::string_view entry, std::string_view name);

// Removes every temporary file for `name` in `folder` (empty: the working directory) that no
// process holds locked. A temporary file that cannot be opened, locked or removed (another
// user's, a read-only folder) is left as it is: it is not in the way of the new file.
void removeStaleTemporaryFiles(const std::string& folder, std::string_view name);

}  // namespace sorrelin::platform
