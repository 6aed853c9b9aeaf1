#pragma once
// Importing only some of a PDF's pages: skipping a cover, the contents or an index.

#include <optional>
#include <string>

#include "platform/errors.h"

namespace sorrelin {

// Pages counted from 1, both ends included; no last page means up to the document's end.
struct PageRange {
    int first = 1;
    std::optional<int> last;

    bool isWholeDocument() const { return first == 1 && !last; }
};

// A range that does not fit the document: a mistake on the command line rather than in the
// PDF, which the terminal tool reports as a usage error.
class PageRangeError : public InvalidInput {
public:
    using InvalidInput::InvalidInput;
};

// The pages of `range` as indices from 0, [first, end), in a document of `pageCount` pages.
// Throws PageRangeError naming `fileName` and its page count when the range is empty or
// reaches past the last page.
struct PageIndices {
    int first = 0;
    int end = 0;
};
PageIndices resolvePageRange(const PageRange& range, int pageCount, const std::string& fileName);

}  // namespace sorrelin
