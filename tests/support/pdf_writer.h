#pragma once
// Real PDFs for tests, drawn through cairo's PDF surface with a real font, so the text that
// poppler reads back is what was drawn.

#include <string>
#include <vector>

namespace sorrelin::test {

// Writes a PDF with one page per entry; each '\n' in a page's text starts a new line on that
// page, and an empty entry gives a page without text. Throws std::runtime_error on failure.
void writePdf(const std::string& path, const std::vector<std::string>& pages);

// The document's information dictionary; empty fields are left out.
struct PdfMetadata {
    std::string title;
    std::string author;
};
void writePdf(const std::string& path, const std::vector<std::string>& pages,
              const PdfMetadata& metadata);

// Runs qpdf to encrypt `input` into `output` with the given passwords (AES-256).
// An empty user password gives a PDF that opens freely but carries owner restrictions.
void encryptPdf(const std::string& input, const std::string& output,
                const std::string& userPassword, const std::string& ownerPassword);

// Copies `input` to `output` with the entries of the given pages (from 1) in the page tree
// pointing at an object that does not exist, the way a damaged file's page tree can. The
// document still opens and counts every page, but the pages after the last intact one cannot
// be read: poppler skips the broken entries, so the count runs out at the end.
void breakPageTreeEntries(const std::string& input, const std::string& output,
                          const std::vector<int>& pages);

}  // namespace sorrelin::test
