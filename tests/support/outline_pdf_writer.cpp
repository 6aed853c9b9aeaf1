/*
 * Adds the bookmarks to a cairo PDF surface first, then draws the pages, and checks for errors
 * once at the end.
 */
#include "tests/support/outline_pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <sstream>
#include <stdexcept>

namespace sorrelin::test {

void writePdfWithOutline(const std::string& path, const std::vector<std::string>& pages,
                         const std::vector<OutlineItem>& outline) {
    constexpr double kWidth = 595, kHeight = 842, kMargin = 56, kLineHeight = 16;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    // Starting at the root means that a level 2 item with no level 1 item before it lands at the
    // top level.
    int topLevel = CAIRO_PDF_OUTLINE_ROOT;
    for (const OutlineItem& item : outline) {
        // Levels 1, 2, 2, 1 give a first entry with two children and then a second top-level
        // entry.
        const int parent = item.level == 1 ? CAIRO_PDF_OUTLINE_ROOT : topLevel;
        const std::string destination = "page=" + std::to_string(item.page);
        const int id = cairo_pdf_surface_add_outline(
            surface, parent, item.title.c_str(), destination.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
        if (item.level == 1) topLevel = id;
    }
    for (const std::string& page : pages) {
        std::istringstream lines(page);
        double y = kMargin;
        // The step runs for empty lines too, so they leave a gap: baselines fall at 56, 72, 88 and
        // so on.
        for (std::string line; std::getline(lines, line); y += kLineHeight) {
            cairo_move_to(cr, kMargin, y);
            cairo_show_text(cr, line.c_str());
        }
        cairo_show_page(cr);
    }
    // Cairo keeps the first error in the context and ignores later drawing, so one check covers
    // all pages. It has to be read before the destroy.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t surfaceStatus = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS || surfaceStatus != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cairo could not write " + path);
}

}  // namespace sorrelin::test
