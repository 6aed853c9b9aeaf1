// Pages are handed out one at a time in document order from a shared counter, so every worker
// stays busy whatever the pages cost, and each page's text lands in its own slot: the result
// does not depend on which worker read what.

#include "pipeline/page_extraction.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/errors.h"
#include "platform/file_identity.h"
#include "platform/pdf/pdf_document.h"

namespace sorrelin {

namespace {

// Opening and parsing a document costs about as much as reading a few pages, so a small PDF
// is read by fewer workers than a large one.
constexpr int kPagesPerExtraWorker = 8;

IoError changedWhileImporting(const std::string& fileName) {
    return IoError("\"" + fileName +
                   "\" changed while it was being imported. Import it again once it is saved.");
}

// Each worker reopens the file by name, and poppler reads it lazily; a file saved over or
// replaced meanwhile would give pages of two different documents.
void checkUnchanged(const std::string& fileName,
                    const std::optional<platform::FileIdentity>& before) {
    const std::optional<platform::FileIdentity> after = platform::fileIdentity(fileName);
    if (!before || !after || !(*after == *before)) throw changedWhileImporting(fileName);
}

unsigned workersFor(unsigned asked, int pageCount) {
    const unsigned useful = 1 + static_cast<unsigned>(pageCount / kPagesPerExtraWorker);
    return std::max(1u, std::min({asked, useful, kMaxImportWorkers}));
}

// What the workers share. The failure kept is the one that comes first: a worker that could
// not open the document at all, then the lowest failing page.
class SharedExtraction {
public:
    // Pages [first, end) of the document, by their index from 0.
    SharedExtraction(int first, int end)
        : pages_(static_cast<std::size_t>(end - first)),
          first_(first),
          next_(first),
          stopAt_(end) {}

    // The next page to read, or -1 when none is left before a failure.
    int nextPage() {
        const int page = next_.fetch_add(1);
        return page < stopAt_.load() ? page : -1;
    }

    void store(int page, std::string text) {
        pages_[static_cast<std::size_t>(page - first_)] = std::move(text);
    }

    // `page` -1 for a failure to open the document.
    void fail(int page, std::exception_ptr error) {
        const std::lock_guard lock(mutex_);
        if (failure_ == nullptr || page < failedAt_) {
            failure_ = std::move(error);
            failedAt_ = page;
        }
        // Pages before a failing page are still read, so the page reported is the same as
        // one worker reading in order would report. Only this, under the lock, lowers it.
        const int stop = std::max(page, first_);
        if (stop < stopAt_.load()) stopAt_.store(stop);
    }

    std::vector<std::string> result() {
        if (failure_ != nullptr) std::rethrow_exception(failure_);
        return std::move(pages_);
    }

private:
    std::vector<std::string> pages_;
    const int first_;
    std::atomic<int> next_;
    std::atomic<int> stopAt_;
    std::mutex mutex_;
    std::exception_ptr failure_;
    int failedAt_ = 0;
};

void readPages(const platform::PdfDocument& document, SharedExtraction& shared) {
    for (int page = shared.nextPage(); page >= 0; page = shared.nextPage()) {
        try {
            shared.store(page, document.pageText(page));
        } catch (...) {
            shared.fail(page, std::current_exception());
            return;
        }
    }
}

}  // namespace

std::vector<std::string> extractPages(const std::string& fileName, unsigned workers) {
    return extractPages(fileName, workers, PageRange{});
}

std::vector<std::string> extractPages(const std::string& fileName, unsigned workers,
                                      const PageRange& range) {
    const std::optional<platform::FileIdentity> before = platform::fileIdentity(fileName);
    // The first document is opened here, so a file that is missing, no PDF or locked is
    // reported before any thread starts; the others open in their own workers, in parallel.
    const std::unique_ptr<platform::PdfDocument> first = platform::PdfDocument::open(fileName);
    const int pageCount = first->pageCount();
    const PageIndices pages = resolvePageRange(range, pageCount, fileName);
    SharedExtraction shared(pages.first, pages.end);

    std::vector<std::jthread> helpers;
    const unsigned count = workersFor(workers, pages.end - pages.first);
    helpers.reserve(count - 1);
    for (unsigned worker = 1; worker < count; ++worker) {
        helpers.emplace_back([&fileName, pageCount, &shared] {
            try {
                const std::unique_ptr<platform::PdfDocument> own =
                    platform::PdfDocument::open(fileName);
                if (own->pageCount() != pageCount) throw changedWhileImporting(fileName);
                readPages(*own, shared);
            } catch (...) {
                shared.fail(-1, std::current_exception());
            }
        });
    }
    readPages(*first, shared);
    helpers.clear();  // joins every worker

    std::vector<std::string> texts = shared.result();
    checkUnchanged(fileName, before);
    return texts;
}

}  // namespace sorrelin
