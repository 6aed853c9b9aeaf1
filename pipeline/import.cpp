// PDF import: every page's text out of the PDF, then into the edit file in one piece.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "pipeline/edit_file_header.h"
#include "pipeline/page_extraction.h"
#include "pipeline/pipeline.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/file_identity.h"
#include "platform/file_names.h"
#include "platform/pdf/pdf_document.h"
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
    const std::uintmax_t size =
        std::filesystem::file_size(platform::pathFromUtf8(fileName), unknownSize);
    if (!unknownSize && size > 0) {
        const std::uintmax_t affordable = kMemoryBudget / (kMemoryPerFileByte * size);
        workers = static_cast<unsigned>(std::clamp<std::uintmax_t>(affordable, 1, workers));
    }
    return workers;
}

namespace {

// The bytes of the earlier edit file, or nothing when there is none to keep. One that exists
// but cannot be read is an error: it might hold the user's edits.
std::optional<std::string> earlierEditFile(const std::string& editFile) {
    const std::filesystem::path path = platform::pathFromUtf8(editFile);
    std::error_code missing;
    if (!std::filesystem::is_regular_file(path, missing)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof())
        throw IoError("Cannot read the earlier edit file \"" + editFile + "\" to keep it as \"" +
                      editFile + "~\" before the import replaces it: " + std::strerror(errno) +
                      ". Check that you may read it, or move it away; it is unchanged.");
    return bytes;
}

// Keeps the earlier edit file as "<editFile>~" when the new content differs from it, so that a
// new import of the same or another PDF never silently throws away the user's edits.
std::optional<std::string> keepEarlierEditFile(const std::string& editFile,
                                               const std::string& newContent) {
    const std::optional<std::string> earlier = earlierEditFile(editFile);
    if (!earlier || *earlier == newContent) return std::nullopt;
    const std::string keptAs = editFile + "~";
    platform::AtomicFile copy(keptAs, editFile);
    copy.write(*earlier);
    copy.commit();
    return keptAs;
}

}  // namespace

std::vector<std::string> openPDF(const std::string& fileName) {
    return openPDF(fileName, defaultImportWorkers(fileName));
}

std::vector<std::string> openPDF(const std::string& fileName, unsigned workers) {
    // Every document, and with it the file, is closed when this returns or throws.
    return extractPages(fileName, workers);
}

void checkEditFileIsNotTheDocument(const std::string& pdf, const std::string& editFile) {
    const std::optional<platform::FileIdentity> document = platform::fileIdentity(pdf);
    const std::optional<platform::FileIdentity> edit = platform::fileIdentity(editFile);
    if (!document || !edit) return;
    if (document->device == edit->device && document->file == edit->file)
        throw InvalidInput("The edit file \"" + editFile + "\" is the PDF \"" + pdf +
                           "\" itself, which the import would overwrite with text. Choose "
                           "another edit file (--edit-file PATH); the PDF is untouched.");
}

std::optional<std::string> toTextEditor(const std::vector<std::string>& arrayOfPages,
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
    // complete on disk; edits that the new one would lose are kept beside it first.
    platform::AtomicFile file(outputFileLocation);
    std::optional<std::string> kept = keepEarlierEditFile(outputFileLocation, content);
    file.write(content);
    file.commit();
    return kept;
}

PdfInfo readPdfInfo(const std::string& fileName) {
    const std::unique_ptr<platform::PdfDocument> document = platform::PdfDocument::open(fileName);
    return {document->title(), document->author()};
}

}  // namespace sorrelin
