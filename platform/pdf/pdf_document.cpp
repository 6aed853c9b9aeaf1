// The PDF text extractor on poppler's C++ interface.

#include "platform/pdf/pdf_document.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <string>

#include "platform/errors.h"
#include "platform/pdf/poppler_open.h"

namespace sorrelin::platform {

namespace {

std::string inQuotes(const std::string& fileName) { return "\"" + fileName + "\""; }

class PopplerDocument final : public PdfDocument {
public:
    PopplerDocument(std::string fileName, std::unique_ptr<poppler::document> document)
        : fileName_(std::move(fileName)), document_(std::move(document)) {}

    int pageCount() const override { return document_->pages(); }

    std::string pageText(int index) const override {
        const std::unique_ptr<poppler::page> page(document_->create_page(index));
        if (!page)
            throw InvalidInput("Cannot read page " + std::to_string(index + 1) + " of " +
                               inQuotes(fileName_) + ": the page is damaged or missing.");
        const poppler::byte_array utf8 =
            page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        std::string text(utf8.begin(), utf8.end());
        // poppler ends each page's text with a form feed, as pdftotext separates pages; the
        // edit file has its own page marker.
        if (!text.empty() && text.back() == '\f') text.pop_back();
        return text;
    }

    std::string title() const override { return infoText(document_->get_title()); }
    std::string author() const override { return infoText(document_->get_author()); }

private:
    static std::string infoText(const poppler::ustring& text) {
        const poppler::byte_array utf8 = text.to_utf8();
        std::string result(utf8.begin(), utf8.end());
        // Some writers end the field with a terminating zero of their own.
        while (!result.empty() && result.back() == '\0') result.pop_back();
        return result;
    }

    std::string fileName_;
    std::unique_ptr<poppler::document> document_;
};

}  // namespace

std::unique_ptr<PdfDocument> PdfDocument::open(const std::string& fileName) {
    return std::make_unique<PopplerDocument>(fileName, openPopplerDocument(fileName));
}

}  // namespace sorrelin::platform
