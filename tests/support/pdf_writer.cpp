/*
 * Draws text pages with cairo and makes altered copies of PDFs by running the qpdf and fix-qdf
 * command-line tools, which must be on the PATH. Paths and passwords go through shellQuote before
 * they reach a shell command. Failures of cairo or of a tool become std::runtime_error. Breaking
 * page entries takes three steps: expand the file to an editable form, change the text, and
 * rebuild the cross-reference table.
 */
#include "tests/support/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace sorrelin::test {

namespace {

constexpr double kWidth = 595;  // A4 in points
constexpr double kHeight = 842;
constexpr double kMargin = 56;
constexpr double kFontSize = 12;
constexpr double kLineHeight = 16;

// Nothing is special to a POSIX shell inside single quotes except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Empty text
// gives '', which keeps its place as an argument.
std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

void writePdf(const std::string& path, const std::vector<std::string>& pages) {
    writePdf(path, pages, {});
}

void writePdf(const std::string& path, const std::vector<std::string>& pages,
              const PdfMetadata& metadata) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kWidth, kHeight);
    if (!metadata.title.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, metadata.title.c_str());
    if (!metadata.author.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, metadata.author.c_str());
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    for (const std::string& page : pages) {
        std::istringstream lines(page);
        std::string line;
        double y = kMargin;
        while (std::getline(lines, line)) {
            // An empty line draws nothing but still moves y down.
            if (!line.empty()) {
                cairo_move_to(cr, kMargin, y);
                cairo_show_text(cr, line.c_str());
            }
            y += kLineHeight;
            // Tested after the step, so a page holds at most 45 lines: those leave y at 56 + 45 *
            // 16 = 776, within the limit of 786, and a 46th takes it to 792 and throws.
            if (y > kHeight - kMargin) throw std::runtime_error("test page too long: " + path);
        }
        cairo_show_page(cr);
    }
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the surface's status is read after it, and
    // before the destroy.
    cairo_surface_finish(surface);
    const cairo_status_t surfaceStatus = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS || surfaceStatus != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cairo could not write " + path);
}

void encryptPdf(const std::string& input, const std::string& output,
                const std::string& userPassword, const std::string& ownerPassword) {
    // The 256 is the key length in bits, and the bare -- ends the encryption options, so the file
    // names follow it.
    const std::string command = "qpdf --encrypt " + shellQuote(userPassword) + " " +
                                shellQuote(ownerPassword) + " 256 --print=none --modify=none -- " +
                                shellQuote(input) + " " + shellQuote(output);
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("qpdf could not encrypt " + input);
}

void breakPageTreeEntries(const std::string& input, const std::string& output,
                          const std::vector<int>& pages) {
    // qpdf's QDF form writes the page tree's /Kids array one reference a line, which makes the
    // entries easy to find; fix-qdf then rewrites the cross-reference table to match.
    const std::string expanded = output + ".qdf";
    if (std::system(("qpdf --qdf --object-streams=disable " + shellQuote(input) + " " +
                     shellQuote(expanded))
                        .c_str()) != 0)
        throw std::runtime_error("qpdf could not expand " + input);
    std::string text;
    {
        // The inner scope closes the file before it is removed.
        std::ifstream in(expanded, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::remove(expanded.c_str());
    // Page numbers count the entries of the first /Kids array in the file.
    const std::size_t kids = text.find("/Kids [\n");
    if (kids == std::string::npos) throw std::runtime_error("no page tree in " + input);
    std::vector<std::size_t> lineStarts;
    // Entries are indented by four spaces; the closing bracket is indented less and ends the loop.
    // lineStarts[0] thus belongs to page 1.
    for (std::size_t at = text.find('\n', kids) + 1; text.compare(at, 4, "    ") == 0;
         at = text.find('\n', at) + 1)
        lineStarts.push_back(at);
    // Last to first, so the positions found above stay right.
    std::vector<int> sorted = pages;
    std::sort(sorted.rbegin(), sorted.rend());
    // Pages {2, 5} are handled as 5, then 2. A page given twice is harmless, since the second pass
    // writes the same text over the first.
    for (int page : sorted) {
        if (page < 1 || static_cast<std::size_t>(page) > lineStarts.size())
            throw std::runtime_error("no page " + std::to_string(page) + " in " + input);
        const std::size_t start = lineStarts[static_cast<std::size_t>(page - 1)];
        // The new reference can differ in length: "    3 0 R" has 9 characters and its replacement
        // 13, which moves everything behind it by 4.
        text.replace(start, text.find('\n', start) - start, "    99999 0 R");
    }
    {
        std::ofstream out(expanded, std::ios::binary);
        out << text;
        // The flush brings a failed write to light before fix-qdf reads the file.
        if (!out.flush()) throw std::runtime_error("cannot write " + expanded);
    }
    // fix-qdf prints its result, hence the redirection. The exit status is kept so that the
    // temporary file is removed before a failure throws.
    const int fixed =
        std::system(("fix-qdf " + shellQuote(expanded) + " > " + shellQuote(output)).c_str());
    std::remove(expanded.c_str());
    if (fixed != 0) throw std::runtime_error("fix-qdf could not repair " + output);
}

}  // namespace sorrelin::test
