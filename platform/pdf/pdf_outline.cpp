#include "platform/pdf/pdf_outline.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "platform/errors.h"
#include "platform/file_names.h"

namespace sorrelin::platform {

namespace {

// The page an entry leads to. qpdf resolves named destinations and GoTo actions; a named one
// may be stored as a dictionary holding the destination under /D, as TeX writes them.
QPDFObjectHandle destinationPage(QPDFOutlineObjectHelper& item) {
    QPDFObjectHandle destination = item.getDest();
    if (destination.isDictionary() && destination.hasKey("/D"))
        destination = destination.getKey("/D");
    if (destination.isArray() && destination.getArrayNItems() > 0)
        return destination.getArrayItem(0);
    return QPDFObjectHandle::newNull();
}

void collect(std::vector<QPDFOutlineObjectHelper> items, int level, int deepestLevel,
             const std::map<QPDFObjGen, int>& pageIndices, std::vector<OutlineEntry>& entries) {
    for (QPDFOutlineObjectHelper& item : items) {
        OutlineEntry entry;
        entry.title = item.getTitle();
        entry.level = level;
        QPDFObjectHandle page = destinationPage(item);
        if (page.isDictionary()) {
            const auto found = pageIndices.find(page.getObjGen());
            if (found != pageIndices.end()) entry.pageIndex = found->second;
        }
        entries.push_back(std::move(entry));
        // qpdf stops at a loop in the outline's tree, so a damaged file cannot make this
        // endless; the depth is bounded by the level asked for as well.
        if (level < deepestLevel)
            collect(item.getKids(), level + 1, deepestLevel, pageIndices, entries);
    }
}

}  // namespace

std::vector<OutlineEntry> readOutline(const std::string& fileName, int deepestLevel) {
    // qpdf's own message for a missing file names the path but reads like an internal fault.
    if (!std::ifstream(pathFromUtf8(fileName), std::ios::binary)) {
        const int error = errno;
        throw IoError("Cannot open \"" + fileName +
                      "\" to read its outline: " + std::strerror(error) + ".");
    }
    std::vector<OutlineEntry> entries;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(fileName.c_str());
        std::map<QPDFObjGen, int> pageIndices;
        int index = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
            pageIndices.emplace(page.getObjectHandle().getObjGen(), index++);
        QPDFOutlineDocumentHelper outline(pdf);
        if (outline.hasOutlines())
            collect(outline.getTopLevelOutlines(), 1, deepestLevel, pageIndices, entries);
    } catch (const QPDFExc& error) {
        throw InvalidInput("Cannot read the outline (bookmarks) of \"" + fileName +
                           "\": " + error.getMessageDetail() +
                           ". Import it without --outline, or repair the PDF.");
    } catch (const std::runtime_error& error) {
        throw InvalidInput("Cannot read the outline (bookmarks) of \"" + fileName +
                           "\": " + error.what() + ". Import it without --outline.");
    }
    return entries;
}

}  // namespace sorrelin::platform
