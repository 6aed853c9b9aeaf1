// The PDF's outline read through qpdf: titles, levels and the pages they lead to.

#include "platform/pdf/pdf_outline.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/support/expect_error.h"
#include "tests/support/outline_pdf_writer.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

using platform::OutlineEntry;
using platform::readOutline;

const std::vector<std::string> kPages = {"Title page", "Preface", "One",
                                         "One, more",  "Two",     "Two, more"};
const std::vector<OutlineItem> kOutline = {{"Preface", 2, 1},
                                           {"Chapter One", 3, 1},
                                           {"Section 1.1", 4, 2},
                                           {"Chapter Two", 5, 1},
                                           {"Section 2.1 \u00E9t\u00E9", 6, 2}};

TEST(PdfOutline, ReadsTitlesLevelsAndPagesDownToTheLevelAsked) {
    ScratchDir scratch;
    const std::string pdf = scratch.file("book.pdf");
    writePdfWithOutline(pdf, kPages, kOutline);

    const std::vector<OutlineEntry> top = readOutline(pdf, 1);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].title, "Preface");
    EXPECT_EQ(top[1].title, "Chapter One");
    EXPECT_EQ(top[2].title, "Chapter Two");
    EXPECT_EQ(top[0].pageIndex, 1);
    EXPECT_EQ(top[1].pageIndex, 2);
    EXPECT_EQ(top[2].pageIndex, 4);

    const std::vector<OutlineEntry> both = readOutline(pdf, 2);
    ASSERT_EQ(both.size(), 5u);
    for (std::size_t i = 0; i < both.size(); ++i) {
        SCOPED_TRACE(kOutline[i].title);
        EXPECT_EQ(both[i].title, kOutline[i].title);  // UTF-8, accents included
        EXPECT_EQ(both[i].level, kOutline[i].level);
        EXPECT_EQ(both[i].pageIndex, kOutline[i].page - 1);
    }
}

TEST(PdfOutline, APdfWithoutOutlineHasNoEntries) {
    ScratchDir scratch;
    const std::string pdf = scratch.file("plain.pdf");
    writePdf(pdf, kPages);
    EXPECT_TRUE(readOutline(pdf, 2).empty());
}

TEST(PdfOutline, AMissingOrDamagedFileIsAnErrorNamingIt) {
    ScratchDir scratch;
    const std::string missing = scratch.file("missing.pdf");
    EXPECT_TRUE(throwsNaming<IoError>([&] { readOutline(missing, 1); }, {missing}));
    const std::string junk = scratch.file("junk.pdf");
    writeFile(junk, "this is no PDF at all");
    EXPECT_TRUE(throwsNaming<InvalidInput>([&] { readOutline(junk, 1); }, {junk, "outline"}));
}

}  // namespace
}  // namespace sorrelin::test
