#pragma once
// One scratch file per fuzzing process, for the operations that read their input by file
// name. It lives in a fresh folder under $TMPDIR (or /tmp) and is rewritten for every input;
// the folder goes when the process exits normally.

#include <string>
#include <string_view>

namespace sorrelin::fuzz {

// The path of the scratch file, now holding exactly `bytes`.
const std::string& writeScratchFile(std::string_view bytes);

}  // namespace sorrelin::fuzz
