#pragma once
// Words cut in two at a line end ("infor-" / "mation") put back together, with the document
// itself as the dictionary.

#include <cstddef>
#include <string>
#include <vector>

namespace sorrelin {

struct HyphenJoining {
    std::size_t joined = 0;      // words no longer broken across two lines
    std::size_t keptHyphen = 0;  // of those, the ones that kept their hyphen
};

// Joins, on every page, a word broken by a hyphen at the end of one line and continued at the
// start of the next:
// - a soft hyphen (U+00AD) always goes: "infor\u00AD" / "mation" gives "information";
// - a hyphen (U+002D or U+2010) goes when the joined word occurs unbroken somewhere in the
//   document and the hyphenated one ("price-determining") does not; it stays when only the
//   hyphenated one occurs, when both do, when the word before it is itself hyphenated
//   ("state-of-the-" / "art"), and when neither occurs but the next line starts with a capital
//   ("Jean-" / "Paul"); otherwise, neither form known, it goes.
// Words are compared without regard to case. The continuation moves up to the end of the
// first line, up to the first space: "infor-" / "mation, and" gives "information," / "and",
// and a line left empty goes. A hyphen after something other than a letter ("- item",
// "x -"), or before a line that does not start with a letter ("ISO-" / "8859"), is left as it
// is, and so is everything else: pages are never joined to each other.
HyphenJoining joinBrokenWords(std::vector<std::string>& pages);

}  // namespace sorrelin
