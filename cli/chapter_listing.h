#pragma once
// What each audio file of a conversion would hold, worked out without speaking: the listing
// that `sorrelin-cli chapters` prints, as a table for people or as JSON for scripts.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace sorrelin::cli {

// Speech runs at roughly this many characters a second in the online voice; the listing's
// lengths are only an estimate, never a measurement.
inline constexpr double kEstimatedCharactersPerSecond = 14.0;

// The characters a second that `engine` speaks `language` at, measured on real prose: for the
// offline voice, espeak-ng's own pace for the language, scaled to `wordsPerMinute` (0: its
// default); for the online voice, kEstimatedCharactersPerSecond.
double charactersPerSecond(const std::string& engine, const std::string& language,
                           int wordsPerMinute);

struct ChapterEntry {
    int number = 0;         // the chapter's position from 1, which names its audio file
    bool skipped = false;   // no letter in it, so no audio file would be written
    std::size_t chars = 0;  // Unicode code points
    std::string text;       // the whole chapter text, as it would be spoken
};

std::vector<ChapterEntry> describeChapters(const std::vector<std::string>& chapters);

// "m:ss" for a whole number of seconds; minutes go past 59 rather than adding hours.
std::string formatDuration(long long seconds);

// The estimated spoken length of `chars` code points, rounded to whole seconds.
long long estimatedSeconds(std::size_t chars,
                           double charactersPerSecond = kEstimatedCharactersPerSecond);

// The first few words of `text` on one line: runs of white space become one space, control
// characters are never passed to the terminal, and a cut is marked with "...".
std::string previewOf(const std::string& text);

// The same, from the chapter's first line only, so a title there shows alone: what the
// listing shows when chapters are cut at their markers only (--pages all).
std::string previewOfFirstLine(const std::string& text);

enum class ChapterPreview { kFirstWords, kFirstLine };

// One line per chapter under a heading, then a summary line.
void printListing(const std::vector<ChapterEntry>& entries, std::ostream& out,
                  ChapterPreview preview = ChapterPreview::kFirstWords,
                  double charactersPerSecond = kEstimatedCharactersPerSecond);

// A JSON array of {"number", "skipped", "chars", "text"} objects with the full texts.
void printJson(const std::vector<ChapterEntry>& entries, std::ostream& out);

}  // namespace sorrelin::cli
