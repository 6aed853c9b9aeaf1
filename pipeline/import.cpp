// PDF import: every page's text out of the PDF, then into the edit file in one piece.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "pipeline/edit_file_header.h"
#include "pipeline/page_extraction.h"
#include "pipeline/pipeline.h"
#include "platform/atomic_file.h"
#include "platform/usable_cores.h"

namespace sorrelin {

namespace {

// Text editors on Windows expect CR LF; everywhere else a newline is LF.
#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

void appendWithLineEnds(std::string& out, std::string_view text) {
    if constexpr (kLineEnd == "\n") {
        out += text;
    } else {
        for (char c : text) {
            if (c == '\n')
                out += kLineEnd;
            else
                out += c;
        }
    }
}

}  // namespace

// One per core, up to kDefaultImportWorkers, and no more than the memory allows: each worker
// parses the whole document again, which takes a few times the file's size.
unsigned defaultImportWorkers(const std::string& fileName) {
    constexpr std::uintmax_t kMemoryBudget = std::uintmax_t{1} << 30;
    constexpr std::uintmax_t kMemoryPerFileByte = 4;
    unsigned workers = std::min(platform::usableCores(), kDefaultImportWorkers);
    std::error_code unknownSize;  // the import itself then reports what is wrong with the file
    const std::uintmax_t size = std::filesystem::file_size(fileName, unknownSize);
    if (!unknownSize && size > 0) {
        const std::uintmax_t affordable = kMemoryBudget / (kMemoryPerFileByte * size);
        workers = static_cast<unsigned>(std::clamp<std::uintmax_t>(affordable, 1, workers));
    }
    return workers;
}

std::vector<std::string> openPDF(const std::string& fileName) {
    return openPDF(fileName, defaultImportWorkers(fileName));
}

std::vector<std::string> openPDF(const std::string& fileName, unsigned workers) {
    // Every document, and with it the file, is closed when this returns or throws.
    return extractPages(fileName, workers);
}

void toTextEditor(const std::vector<std::string>& arrayOfPages,
                  const std::string& outputFileLocation) {
    // The whole file is put together in memory and written in one go: the pages are in memory
    // already, and one write is much faster than thousands of small ones.
    std::size_t size = editFileHeader().size();
    for (const std::string& page : arrayOfPages) size += page.size() + kPageMarker.size() + 1;
    std::string content;
    content.reserve(size);
    appendWithLineEnds(content, editFileHeader());
    for (const std::string& page : arrayOfPages) {
        appendWithLineEnds(content, page);
        content += kPageMarker;
        content += kLineEnd;
    }
    // The previous edit file, with the user's edits, stays as it was until the new one is
    // complete on disk.
    platform::AtomicFile file(outputFileLocation);
    file.write(content);
    file.commit();
}

}  // namespace sorrelin
