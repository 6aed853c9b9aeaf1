#pragma once
// Every page's text out of a PDF, by one or more worker threads.

#include <string>
#include <vector>

#include "pipeline/page_range.h"

namespace sorrelin {

// The most workers an import uses, whatever it is asked for: each holds the document open and
// parsed, and beyond this many the disk and memory bandwidth, not the cores, set the pace.
inline constexpr unsigned kMaxImportWorkers = 64;
// The most an import uses unasked, however many cores there are. Each worker parses the whole
// document again (several times the PDF's size in memory), and past eight the time saved is
// small: a 311-page manual took 0.58 s with 8 workers and 0.45 s with 15.
inline constexpr unsigned kDefaultImportWorkers = 8;

// How many workers read the PDF at `fileName` when the caller does not say: one per core,
// up to kDefaultImportWorkers, and fewer for a file too large to parse that many times.
unsigned defaultImportWorkers(const std::string& fileName);

// The text of every page of the PDF at `fileName`, in document order, read by up to `workers`
// threads, each with a document of its own. The result is the same for any worker count, and
// so is the error: a page that cannot be read fails the import with that page's error, the
// first such page in document order. A file that changes while it is read is an error too.
std::vector<std::string> extractPages(const std::string& fileName, unsigned workers);
// The same for the pages of `range` only, as if the document had no others. A range that does
// not fit the document throws PageRangeError before any page is read.
std::vector<std::string> extractPages(const std::string& fileName, unsigned workers,
                                      const PageRange& range);

}  // namespace sorrelin
