// Opening a PDF with poppler. The file is checked before poppler sees it, so the user learns
// whether it is missing, not a PDF at all, damaged or locked, rather than one vague "cannot
// open".

#include "platform/pdf/poppler_open.h"

#include <poppler-document.h>
#include <poppler-global.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/errors.h"
#include "platform/file_names.h"

namespace sorrelin::platform {

namespace {

// A PDF's "%PDF-" header may follow some junk; readers look for it within the first 1024 bytes.
constexpr std::size_t kHeaderWindow = 1024;
constexpr std::string_view kPdfHeader = "%PDF-";

std::string inQuotes(const std::string& fileName) { return "\"" + fileName + "\""; }

// poppler prints every syntax complaint to stderr; a damaged file is reported by our own
// error instead. A null function would bring the default printer back, so pass a real one.
void ignorePopplerMessage(const std::string&, void*) {}

void silencePoppler() {
    static const bool silenced = [] {
        poppler::set_debug_error_function(ignorePopplerMessage, nullptr);
        return true;
    }();
    (void)silenced;
}

void checkLooksLikePdf(const std::string& fileName) {
    if (fileName.empty()) throw IoError("Cannot open the PDF: no file name was given.");
    std::FILE* file = openFile(fileName, "rb");
    if (file == nullptr) {
        const int error = errno;
        throw IoError("Cannot open " + inQuotes(fileName) + ": " + std::strerror(error) +
                      ". Check that the file is there and that you may read it.");
    }
    char start[kHeaderWindow];
    const std::size_t got = std::fread(start, 1, sizeof start, file);
    const int error = errno;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw IoError("Cannot read " + inQuotes(fileName) + ": " + std::strerror(error) +
                      ". Check that it is a file you may read.");
    if (got == 0) throw InvalidInput(inQuotes(fileName) + " is not a PDF: the file is empty.");
    if (std::string_view(start, got).find(kPdfHeader) == std::string_view::npos)
        throw InvalidInput(inQuotes(fileName) +
                           " is not a PDF: it has no PDF header. Choose a PDF file.");
}

}  // namespace

std::unique_ptr<poppler::document> openPopplerDocument(const std::string& fileName) {
    silencePoppler();
    checkLooksLikePdf(fileName);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(fileName));
    if (!document)
        throw InvalidInput(inQuotes(fileName) +
                           " is damaged or truncated: its content cannot be read. Try a fresh "
                           "copy of the file.");
    // A document with only an owner password (printing or copying restricted) opens unlocked;
    // one that needs a password to be read at all stays locked.
    if (document->is_locked())
        throw InvalidInput(inQuotes(fileName) +
                           " is locked by a password. Save an unlocked copy of it (for example "
                           "by printing it to a new PDF) and import that.");
    return document;
}

}  // namespace sorrelin::platform
