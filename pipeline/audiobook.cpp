/*
 * Bundles a folder of numbered chapter MP3s into one audiobook file with chapter marks, tags and a
 * cover. bundleAudiobook gets the sorted files from chapterFilesIn and pairs each with its tags in
 * a TaggedChapter; the consistency check and the choice of title, author, year and cover then work
 * from that one list. Because the list is in chapter order, the first tag or cover found belongs
 * to the lowest-numbered file that has one. The refusals made here come before writeM4b is called
 * with the output file's name.
 */
#include "pipeline/audiobook.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/audiobook/m4b_writer.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/pdf/cover_renderer.h"
#include "platform/tags/chapter_tags.h"

namespace sorrelin {

namespace {

namespace fs = std::filesystem;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// "12.mp3" gives 12; anything else (also "012.mp3", "0.mp3", "12.MP3 copy") gives nothing.
std::optional<int> chapterPositionOf(const std::string& name) {
    // A name must be longer than the extension, so a bare ".mp3" is no chapter. Turning away a
    // leading '0' also means that "7.mp3" and "007.mp3" cannot both claim position 7.
    constexpr std::string_view kExtension = ".mp3";
    if (name.size() <= kExtension.size() || !name.ends_with(kExtension) || name.front() == '0')
        return std::nullopt;
    const std::string_view digits(name.data(), name.size() - kExtension.size());
    int position = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), position);
    // from_chars stops at the first character that cannot belong to the number, so `end` must
    // reach the end of the digits: "12a.mp3" parses as 12 but stops before the "a". A number too
    // large for int comes back as an error and is passed over too.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return position;
}

struct TaggedChapter {
    ChapterFile file;
    platform::ChapterTags tags;
};

// A folder such as "Downloads" keeps the files of an earlier, longer conversion beyond the
// last chapter of a newer one; joined, they would make a book of two books.
void checkOneConversion(const std::vector<TaggedChapter>& chapters) {
    // The first tagged chapter to pass its own track check. Comparing the later ones with it alone
    // is enough, as files equal to it are equal to each other.
    const TaggedChapter* reference = nullptr;
    for (const TaggedChapter& chapter : chapters) {
        const platform::ChapterTags& tags = chapter.tags;
        if (tags.trackCount == 0) continue;  // not tagged by sorrelin-cli: nothing to compare
        // Track 0 counts as no track number and is not compared. A "3.mp3" whose tag says track 5
        // is refused.
        if (tags.track != 0 && tags.track != chapter.file.position)
            throw InvalidInput(inQuotes(chapter.file.path) + " is chapter " +
                               std::to_string(tags.track) + " by its tag, not chapter " +
                               std::to_string(chapter.file.position) +
                               " as its name says. Rename it back, or move it out of the folder.");
        if (reference == nullptr) {
            reference = &chapter;
            continue;
        }
        const platform::ChapterTags& first = reference->tags;
        // Either difference is enough: two conversions of one book into 10 and 12 chapters share
        // the album but not the count.
        if (tags.trackCount != first.trackCount || tags.album != first.album)
            throw InvalidInput(
                inQuotes(chapter.file.path) + " comes from another conversion than " +
                inQuotes(reference->file.path) + " (" + inQuotes(tags.album) + ", " +
                std::to_string(tags.trackCount) + " chapters, against " + inQuotes(first.album) +
                ", " + std::to_string(first.trackCount) +
                " chapters). Move the files of the other book out of the folder, or convert "
                "into a folder of its own with --out.");
    }
}

// The pointer to member lets album, artist and year share one search. Chapters with the field
// empty are skipped; the result is empty only when no chapter has it.
std::string firstTag(const std::vector<TaggedChapter>& chapters,
                     std::string platform::ChapterTags::*field) {
    for (const TaggedChapter& chapter : chapters)
        if (!(chapter.tags.*field).empty()) return chapter.tags.*field;
    return {};
}

std::optional<platform::CoverImage> chooseCover(const BundleOptions& options,
                                                const std::vector<TaggedChapter>& chapters) {
    // The order of these tests is the precedence: noCover wins even over a given picture or PDF,
    // and a given picture keeps the PDF from being rendered.
    if (options.noCover) return std::nullopt;
    if (options.coverImage) return platform::readCoverImage(*options.coverImage);
    if (options.pdf) return platform::renderCover(*options.pdf);
    for (const TaggedChapter& chapter : chapters)
        if (chapter.tags.frontCover) return chapter.tags.frontCover;
    return std::nullopt;
}

void checkNotAChapter(const std::string& outputFile, const std::vector<ChapterFile>& files) {
    // equivalent() compares the files themselves, not their spelling, so another path to a chapter
    // file is caught. With an error code it returns false instead of throwing, which lets an
    // output that does not exist yet pass.
    std::error_code error;
    for (const ChapterFile& file : files)
        if (fs::equivalent(platform::pathFromUtf8(outputFile), platform::pathFromUtf8(file.path),
                           error))
            throw InvalidInput("The audiobook " + inQuotes(outputFile) +
                               " would replace the chapter file " + inQuotes(file.path) +
                               ". Choose another name, such as book.m4b.");
}

}  // namespace

std::vector<ChapterFile> chapterFilesIn(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator entries(platform::pathFromUtf8(folder), error);
    if (error)
        throw IoError("Cannot list the folder " + inQuotes(folder) + ": " + error.message() +
                      ". Give the folder the chapter MP3s were written to.");
    std::vector<ChapterFile> files;
    for (const fs::directory_entry& entry : entries) {
        const std::optional<int> position =
            chapterPositionOf(platform::utf8FromPath(entry.path().filename()));
        if (position) files.push_back({*position, platform::utf8FromPath(entry.path())});
    }
    // Directory order is unspecified, and sorting by name would put "10.mp3" before "2.mp3"; the
    // parsed numbers give 2, then 10.
    std::sort(files.begin(), files.end(),
              [](const ChapterFile& a, const ChapterFile& b) { return a.position < b.position; });
    return files;
}

BundledBook bundleAudiobook(const std::string& folder, const std::string& outputFile,
                            const BundleOptions& options, const BundleProgress& progress) {
    const std::vector<ChapterFile> files = chapterFilesIn(folder);
    if (files.empty())
        throw InvalidInput("The folder " + inQuotes(folder) +
                           " holds no chapter file (1.mp3, 2.mp3, ...). Give the folder a "
                           "conversion wrote its MP3 files to.");
    checkNotAChapter(outputFile, files);

    std::vector<TaggedChapter> chapters;
    for (const ChapterFile& file : files)
        chapters.push_back({file, platform::readChapterTags(file.path)});
    checkOneConversion(chapters);

    platform::AudiobookTags tags;
    tags.title = options.title ? *options.title : firstTag(chapters, &platform::ChapterTags::album);
    // This also catches a title option given as an empty string: for "out/book.m4b" the title
    // becomes "book". An empty author or year option is kept as given and hides the tags.
    if (tags.title.empty())
        tags.title = platform::utf8FromPath(platform::pathFromUtf8(outputFile).stem());
    tags.author =
        options.author ? *options.author : firstTag(chapters, &platform::ChapterTags::artist);
    tags.year = options.year ? *options.year : firstTag(chapters, &platform::ChapterTags::year);
    tags.cover = chooseCover(options, chapters);

    std::vector<platform::AudiobookChapter> marks;
    // The fallback title uses the number in the file's name, not the place in the list: a folder
    // holding only 3.mp3 and 5.mp3, both untitled, gives "Chapter 3" and "Chapter 5".
    for (const TaggedChapter& chapter : chapters)
        marks.push_back({chapter.file.path, chapter.tags.title.empty()
                                                ? "Chapter " + std::to_string(chapter.file.position)
                                                : chapter.tags.title});
    const platform::WrittenAudiobook written =
        platform::writeM4b(marks, tags, outputFile, progress, options.encoders);
    return {marks.size(), written.seconds(), tags.title, tags.cover.has_value()};
}

}  // namespace sorrelin
