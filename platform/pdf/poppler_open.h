#pragma once
// A PDF opened with poppler's C++ interface, for the parts of this folder that read it.

#include <memory>
#include <string>

namespace poppler {
class document;
}

namespace sorrelin::platform {

// Throws InvalidInput or IoError naming the file and the reason: missing or unreadable file,
// empty path, not a PDF, damaged, or locked by a password. poppler's own complaints about a
// damaged file are kept off the terminal.
std::unique_ptr<poppler::document> openPopplerDocument(const std::string& fileName);

}  // namespace sorrelin::platform
