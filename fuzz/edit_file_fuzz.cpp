// Fuzzes reading the edit file back (openTXT) and cutting it into chapters (fromTextEditor),
// the two operations that take whatever the user's editor saved.
// Input: the first byte picks the pages per chapter (1 to 10, as Settings offers); the rest is
// the edit file's bytes.

#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/invariant.h"
#include "fuzz/scratch_file.h"
#include "pipeline/pipeline.h"
#include "pipeline/utf8.h"
#include "pipeline/white_space.h"
#include "platform/errors.h"

namespace {

using sorrelin::kChapterMarker;
using sorrelin::kPageMarker;

// ICU's strict decoder, as a second opinion on the program's own UTF-8 check: where the first
// ill-formed sequence starts, or nothing.
std::optional<std::size_t> firstIllFormed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int64_t>(text.size());
    for (std::int64_t i = 0; i < size;) {
        const std::int64_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, size, c);
        if (c < 0) return static_cast<std::size_t>(start);
    }
    return std::nullopt;
}

// CR LF and lone CR as LF, one byte at a time.
std::string foldedLineEnds(std::string_view text) {
    std::string folded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            folded += text[i];
            continue;
        }
        folded += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return folded;
}

std::vector<std::string_view> splitAt(std::string_view text, std::string_view marker) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(marker, start)) != std::string_view::npos;
         start = at + marker.size())
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

// The chapters as the grouping rules give them when no "<chapter>" can arise from the text
// itself (every '<' in it belongs to a page marker): groups of `perChapter` pages, each joined
// and trimmed, an empty last group dropped.
std::vector<std::string> expectedChapters(std::string_view content, std::size_t perChapter) {
    const std::vector<std::string_view> segments = splitAt(content, kPageMarker);
    std::vector<std::string> chapters;
    if (segments.size() < 3) return chapters;
    const std::vector<std::string_view> pages(segments.begin() + 1, segments.end() - 1);
    for (std::size_t first = 0; first < pages.size(); first += perChapter) {
        std::string joined;
        for (std::size_t i = first; i < std::min(first + perChapter, pages.size()); ++i)
            joined += pages[i];
        const bool lastGroupIsPartial = first + perChapter > pages.size();
        if (lastGroupIsPartial && joined.empty()) break;
        chapters.emplace_back(sorrelin::trimWhiteSpace(joined));
    }
    return chapters;
}

bool startsOrEndsWithWhiteSpace(std::string_view chapter) {
    if (chapter.empty()) return false;
    // ICU walks backwards with 32-bit offsets only; fuzz inputs stay far below 2 GiB.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(chapter.data());
    const auto size = static_cast<std::int32_t>(chapter.size());
    std::int32_t front = 0, back = size;
    UChar32 first, last;
    U8_NEXT(bytes, front, size, first);
    U8_PREV(bytes, 0, back, last);
    return sorrelin::isTrimmedWhiteSpace(static_cast<char32_t>(first)) ||
           sorrelin::isTrimmedWhiteSpace(static_cast<char32_t>(last));
}

void checkChapters(const std::vector<std::string>& chapters, std::string_view content,
                   std::size_t perChapter) {
    const std::size_t pageMarkers = splitAt(content, kPageMarker).size() - 1;
    const std::size_t pages = pageMarkers >= 2 ? pageMarkers - 1 : 0;
    const auto angles = static_cast<std::size_t>(std::count(content.begin(), content.end(), '<'));

    // Every regular boundary cuts; each further cut needs a '<' of the text.
    SORRELIN_FUZZ_CHECK(chapters.size() >= pages / perChapter);
    SORRELIN_FUZZ_CHECK(chapters.size() <= pages / perChapter + angles + 1);
    std::size_t total = 0;
    for (const std::string& chapter : chapters) {
        SORRELIN_FUZZ_CHECK(chapter.find(kChapterMarker) == std::string::npos);
        SORRELIN_FUZZ_CHECK(!firstIllFormed(chapter));
        SORRELIN_FUZZ_CHECK(!startsOrEndsWithWhiteSpace(chapter));
        total += chapter.size();
    }
    SORRELIN_FUZZ_CHECK(total <= content.size());

    if (angles == pageMarkers) {
        SORRELIN_FUZZ_CHECK(chapters == expectedChapters(content, perChapter));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t perChapter = data[0] % 10 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string& path = sorrelin::fuzz::writeScratchFile(bytes);

    std::string_view text = bytes;
    std::size_t offset = 0;
    if (text.starts_with(sorrelin::kUtf8ByteOrderMark)) {
        text.remove_prefix(sorrelin::kUtf8ByteOrderMark.size());
        offset = sorrelin::kUtf8ByteOrderMark.size();
    }
    const std::optional<std::size_t> illFormed = firstIllFormed(text);

    std::vector<std::string> content;
    try {
        content = sorrelin::openTXT(path);
    } catch (const sorrelin::InvalidInput& error) {
        // Only an ill-formed file is refused, and the message names the file and the offset.
        SORRELIN_FUZZ_CHECK(illFormed.has_value());
        const std::string message = error.what();
        SORRELIN_FUZZ_CHECK(message.find(path) != std::string::npos);
        SORRELIN_FUZZ_CHECK(message.find("byte offset " + std::to_string(*illFormed + offset)) !=
                            std::string::npos);
        try {
            sorrelin::fromTextEditor(path, static_cast<int>(perChapter));
            SORRELIN_FUZZ_CHECK(!"fromTextEditor read an edit file that openTXT refused");
        } catch (const sorrelin::InvalidInput&) {
            // as openTXT: the grouping reads the file through it
        }
        return 0;
    }
    SORRELIN_FUZZ_CHECK(!illFormed.has_value());
    SORRELIN_FUZZ_CHECK(content.size() == 1);
    SORRELIN_FUZZ_CHECK(content.front() == foldedLineEnds(text));

    // A readable edit file always groups: no error may come out of a valid file.
    const std::vector<std::string> chapters =
        sorrelin::fromTextEditor(path, static_cast<int>(perChapter));
    checkChapters(chapters, content.front(), perChapter);
    return 0;
}
