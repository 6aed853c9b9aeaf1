// Words broken by a hyphen at a line end, joined with the document as the dictionary. The
// pages are given as text: poppler's reading order already joins a hyphenated line with the
// next inside one block of text, so what reaches this step from a PDF is what poppler left,
// across blocks, and soft hyphens.

#include "pipeline/hyphen_joining.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorrelin::test {
namespace {

TEST(HyphenJoining, TheRuleCaseByCase) {
    struct Case {
        const char* why;
        std::string page;
        std::string elsewhere;  // another page of the same document
        std::string joined;
        std::size_t joins;
        std::size_t kept;  // joins that kept their hyphen
    };
    const Case cases[] = {
        {"joined word known", "The infor-\nmation is here.\n", "More information.",
         "The information\nis here.\n", 1, 0},
        {"neither form known", "A well-\nspring of it.\n", "Nothing alike.",
         "A wellspring\nof it.\n", 1, 0},
        {"compound known", "A price-\ndetermining factor.\n", "The price-determining one.",
         "A price-determining\nfactor.\n", 1, 1},
        {"both known: uncertain", "A price-\ndetermining factor.\n",
         "pricedetermining and price-determining", "A price-determining\nfactor.\n", 1, 1},
        {"case does not matter", "The Infor-\nmation.\n", "INFORMATION", "The Information.\n", 1,
         0},
        {"a capital after it: a name", "Jean-\nPaul came.\n", "", "Jean-Paul\ncame.\n", 1, 1},
        {"already a compound", "state-of-the-\nart work\n", "", "state-of-the-art\nwork\n", 1, 1},
        {"soft hyphen always goes", "a price\u00AD\ndetermining one\n", "price-determining",
         "a pricedetermining\none\n", 1, 0},
        {"Unicode hyphen", "infor\u2010\nmation.\n", "", "information.\n", 1, 0},
        {"a whole line moves up", "infor-\nmation\nnext line\n", "", "information\nnext line\n", 1,
         0},
        {"broken twice", "in-\nfor-\nmation here\n", "information", "information\nhere\n", 2, 0},
        {"no letter before", "a list -\nitem\n", "", "a list -\nitem\n", 0, 0},
        {"a digit after", "ISO-\n8859 text\n", "", "ISO-\n8859 text\n", 0, 0},
        {"a dash, not a hyphen", "word--\nword\n", "", "word--\nword\n", 0, 0},
        {"space after the hyphen", "infor- \nmation\n", "", "infor- \nmation\n", 0, 0},
        {"a blank line between", "infor-\n\nmation\n", "", "infor-\n\nmation\n", 0, 0},
        {"last line of the page", "the end infor-", "", "the end infor-", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> pages = {c.page, c.elsewhere};
        const HyphenJoining counts = joinBrokenWords(pages);
        EXPECT_EQ(pages[0], c.joined);
        EXPECT_EQ(pages[1], c.elsewhere);
        EXPECT_EQ(counts.joined, c.joins);
        EXPECT_EQ(counts.keptHyphen, c.kept);
    }
}

TEST(HyphenJoining, PagesAreNeverJoinedToEachOther) {
    std::vector<std::string> pages = {"the end of a page infor-", "mation on the next one"};
    const std::vector<std::string> before = pages;
    EXPECT_EQ(joinBrokenWords(pages).joined, 0u);
    EXPECT_EQ(pages, before);
}

}  // namespace
}  // namespace sorrelin::test
