// What counts as a page number standing alone on a line.

#include "pipeline/page_numbers.h"

#include <gtest/gtest.h>

namespace sorrelin::test {
namespace {

TEST(PageNumbers, FormsOfAPageNumberAndLinesThatAreNone) {
    struct Case {
        const char* line;
        int value;  // 0: no page number
        bool roman;
    };
    const Case cases[] = {
        {"12", 12, false},        {"  12  ", 12, false},
        {"Page 12", 12, false},   {"page 12 of 300", 12, false},
        {"12 of 300", 12, false}, {"12/300", 12, false},
        {"- 12 -", 12, false},    {"\u2013 7 \u2013", 7, false},
        {"xii", 12, true},        {"XIV", 14, true},
        {"- iv -", 4, true},      {"p. 3", 3, false},
        {"0", 0, false},          {"12.", 0, false},
        {"12 apples", 0, false},  {"Chapter 12", 0, false},
        {"pages 12", 0, false},   {"- 12", 0, false},
        {"mix", 0, false},                            // a word, though M and IX are numerals
        {"civil", 0, false},                          // letters of numerals in no numeral's order
        {"iiii", 0, false},       {"Xii", 0, false},  // mixed case
        {"12 of", 0, false},      {"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto number = parsePageNumber(c.line);
        if (c.value == 0) {
            EXPECT_FALSE(number.has_value());
        } else {
            ASSERT_TRUE(number.has_value());
            EXPECT_EQ(number->value, c.value);
            EXPECT_EQ(number->roman, c.roman);
        }
    }
}

}  // namespace
}  // namespace sorrelin::test
