#pragma once
// The PDF text extractor (poppler). Opens a document by path and gives each page's text.

#include <memory>
#include <string>

namespace sorrelin::platform {

class PdfDocument {
public:
    // Throws InvalidInput or IoError naming the file and the reason: missing or unreadable
    // file, empty path, not a PDF, damaged, or locked by a password.
    static std::unique_ptr<PdfDocument> open(const std::string& fileName);
    virtual ~PdfDocument() = default;

    virtual int pageCount() const = 0;
    // The text of page `index` (from 0) in reading order, as UTF-8, without the form feed the
    // extractor ends a page with; empty for a page without text. Throws InvalidInput naming
    // the file and page when the page cannot be read.
    virtual std::string pageText(int index) const = 0;

    // The document's own title and author from its information dictionary, as UTF-8; empty
    // when it has none.
    virtual std::string title() const = 0;
    virtual std::string author() const = 0;
};

}  // namespace sorrelin::platform
