#include "tests/support/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace sorrelin::testing {

namespace {

constexpr double kWidth = 595;  // A4 in points
constexpr double kHeight = 842;
constexpr double kMargin = 56;
constexpr double kFontSize = 12;
constexpr double kLineHeight = 16;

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
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    for (const std::string& page : pages) {
        std::istringstream lines(page);
        std::string line;
        double y = kMargin;
        while (std::getline(lines, line)) {
            if (!line.empty()) {
                cairo_move_to(cr, kMargin, y);
                cairo_show_text(cr, line.c_str());
            }
            y += kLineHeight;
            if (y > kHeight - kMargin) throw std::runtime_error("test page too long: " + path);
        }
        cairo_show_page(cr);
    }
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t surfaceStatus = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS || surfaceStatus != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cairo could not write " + path);
}

void encryptPdf(const std::string& input, const std::string& output,
                const std::string& userPassword, const std::string& ownerPassword) {
    const std::string command = "qpdf --encrypt " + shellQuote(userPassword) + " " +
                                shellQuote(ownerPassword) +
                                " 256 --print=none --modify=none -- " + shellQuote(input) + " " +
                                shellQuote(output);
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("qpdf could not encrypt " + input);
}

}  // namespace sorrelin::testing
