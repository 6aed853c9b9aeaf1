/*
 * Joins a folder's chapter MP3s into one audiobook file and prints the console lines around that
 * work. The folder is settled first and its chapter files counted, then bundleAudiobook writes the
 * book while its callback redraws the progress line.
 */
#include "cli/bundle.h"

#include <optional>

#include "cli/progress_line.h"
#include "platform/errors.h"
#include "platform/home_directory.h"

namespace sorrelin::cli {

namespace {

std::string chaptersText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " chapter" : " chapters");
}

std::string folderInHome() {
    const std::string home = platform::homeDirectory();
    if (home.empty())
        throw IoError(
            "Cannot determine the home directory, whose \"Downloads\" folder is the default "
            "folder of the chapter files: give the folder, or set HOME.");
    return defaultOutputFolder(home);
}

}  // namespace

void bundleBook(const BundleCommand& command, const Console& console, std::ostream& progress,
                bool showProgress) {
    const std::string folder = command.folder ? *command.folder : folderInHome();
    // This count serves only the opening line and the first progress total. With no chapter files
    // nothing is announced, but bundleAudiobook is still called and decides what an empty folder
    // means.
    const std::size_t count = chapterFilesIn(folder).size();
    if (count > 0)
        console.line("Bundling " + chaptersText(count) + " into " + command.outputFile + ".");
    // Declared outside the block because the closing line needs the result after the progress line
    // is destroyed.
    BundledBook book;
    {
        ProgressLine line(progress, showProgress);
        line.update(0, count, 0, std::nullopt);
        book = bundleAudiobook(folder, command.outputFile, command.book,
                               [&line](std::size_t done, std::size_t total, double seconds) {
                                   line.update(done, total, seconds, std::nullopt);
                               });
    }  // the progress line ends here, before the closing line goes out
    console.line("Bundled " + chaptersText(book.chapters) + " (" + clockTime(book.seconds) +
                 ") into " + command.outputFile + ".");
}

}  // namespace sorrelin::cli
