// Reading a text file back whole: the edit file, as the user's editor saved it.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pipeline/pipeline.h"
#include "pipeline/utf8.h"
#include "platform/errors.h"
#include "platform/file_names.h"

namespace sorrelin {

namespace {

std::string readWhole(const std::string& fileName) {
    if (fileName.empty()) throw IoError("Cannot read the text file: no file name was given.");
    std::FILE* file = platform::openFile(fileName, "rb");
    if (file == nullptr) {
        const int error = errno;
        throw IoError("Cannot read \"" + fileName + "\": " + std::strerror(error) +
                      ". Import a PDF first, or check that the file is there and readable.");
    }
    // Read errors are checked on the file itself: a folder, or an I/O error part-way, must not
    // pass for a short or empty edit file.
    std::string bytes;
    char chunk[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    const int error = errno;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw IoError("Cannot read \"" + fileName + "\": " + std::strerror(error) +
                      ". Check that it is a text file you may read.");
    return bytes;
}

// CR LF and lone CR become LF, whatever editor saved the file. The text between carriage
// returns is copied in whole runs: most files have none at all.
std::string foldLineEnds(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t cr; (cr = text.find('\r', start)) != std::string_view::npos;) {
        folded.append(text.substr(start, cr - start));
        folded += '\n';
        start = cr + 1;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    folded.append(text.substr(start));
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
