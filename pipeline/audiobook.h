#pragma once
// A conversion's chapter MP3s bundled into one audiobook file (".m4b") with chapter marks, the
// book's tags and a cover.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorrelin {

// "<k>.mp3" in a conversion's folder: the audio of chapter position k (from 1).
struct ChapterFile {
    int position = 0;
    std::string path;
};

// The chapter files in `folder`, in chapter order. Names other than a chapter number (from 1,
// no leading zero) followed by ".mp3" are not chapters and are passed over. Throws IoError
// naming the folder when it cannot be listed.
std::vector<ChapterFile> chapterFilesIn(const std::string& folder);

struct BundleOptions {
    // Override the chapter files' tags (album, artist, year).
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> year;
    // The cover: none with noCover; else this picture; else the PDF's first page; else the
    // front cover the first chapter file carries; else none.
    bool noCover = false;
    std::optional<std::string> coverImage;
    std::optional<std::string> pdf;
    // AAC encoders at once; 0: one per core, up to 8. The book is the same for any number.
    unsigned encoders = 0;
};

struct BundledBook {
    std::size_t chapters = 0;
    double seconds = 0;
    std::string title;
    bool hasCover = false;
};

// Called after each chapter file is in the book: `done` of `total`, `seconds` of audio so far.
using BundleProgress = std::function<void(std::size_t done, std::size_t total, double seconds)>;

// Joins the chapter files of `folder` into `outputFile`, which appears only once complete.
// Each chapter mark is titled with its file's title tag ("Chapter k" without one). The book's
// title is the option, else the chapters' album tag, else the output file's name without its
// extension; the author and year likewise from the artist and year tags. Throws InvalidInput
// when the folder holds no chapter file, when its files come from different conversions (their
// album or chapter count differs) or when `outputFile` is one of them; a missing, damaged or
// unreadable chapter file is an error naming it, and no partial book is left.
BundledBook bundleAudiobook(const std::string& folder, const std::string& outputFile,
                            const BundleOptions& options, const BundleProgress& progress = {});

}  // namespace sorrelin
