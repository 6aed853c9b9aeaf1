// Reading a text file back whole: the edit file, as the user's editor saved it.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pipeline/pipeline.h"
#include "pipeline/utf8.h"
#include "platform/errors.h"

namespace sorrelin {

namespace {

std::string readWhole(const std::string& fileName) {
    if (fileName.empty()) throw IoError("Cannot read the text file: no file name was given.");
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw IoError("Cannot read \"" + fileName + "\": " + std::strerror(errno) +
                      ". Import a PDF first, or check that the file is there and readable.");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw IoError("Cannot read \"" + fileName + "\": the read failed part-way.");
    return std::move(bytes).str();
}

// CR LF and lone CR become LF, whatever editor saved the file.
std::string foldLineEnds(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            folded += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            folded += text[i];
        }
    }
    return folded;
}

}  // namespace

std::vector<std::string> openTXT(const std::string& fileName) {
    const std::string bytes = readWhole(fileName);
    std::string_view text = bytes;
    std::size_t offset = 0;
    if (text.starts_with(kUtf8ByteOrderMark)) {
        text.remove_prefix(kUtf8ByteOrderMark.size());
        offset = kUtf8ByteOrderMark.size();
    }
    if (const auto bad = firstInvalidUtf8(text))
        throw InvalidInput("\"" + fileName + "\" is not valid UTF-8: byte offset " +
                           std::to_string(*bad + offset) +
                           ". Save the file as UTF-8 in your editor and try again.");
    return {foldLineEnds(text)};
}

}  // namespace sorrelin
