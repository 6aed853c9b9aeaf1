#pragma once
// The conversion pipeline: PDF -> edit file -> chapters -> numbered MP3 files.
// Each operation takes everything it needs as arguments and knows nothing of windows or
// settings. Failures are thrown as sorrelin::Error (platform/errors.h) with a message for the
// user; nothing is caught here.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/speech/speech_client.h"

namespace sorrelin {

// The page marker that ends every page in the edit file, and the chapter marker.
inline constexpr std::string_view kPageMarker = "<page>";
inline constexpr std::string_view kChapterMarker = "<chapter>";

// The text of every page of the PDF at `fileName`, in document order, one entry per page
// (empty for a page without text). Pages are read in parallel, one worker per core the process
// may use, up to 8 and fewer for a very large file; the result is the same as with one.
std::vector<std::string> openPDF(const std::string& fileName);
// The same, with at most `workers` threads reading pages (1 reads them one after another).
std::vector<std::string> openPDF(const std::string& fileName, unsigned workers);

// Throws InvalidInput when the edit file `editFile` is the PDF `pdf` itself (the same file, also
// through another path or a link), which writing the edit file would overwrite with text.
void checkEditFileIsNotTheDocument(const std::string& pdf, const std::string& editFile);

// The PDF's own title and author (UTF-8; empty when it has none), for tagging what is made of it.
struct PdfInfo {
    std::string title;
    std::string author;
};
PdfInfo readPdfInfo(const std::string& fileName);

// Writes the edit file: the header block, then each page followed by "<page>" and a newline.
// UTF-8 without a byte-order mark; the file is replaced whole, and only once it is complete.
// An earlier edit file whose content differs from the new one is first kept as
// "<outputFileLocation>~" (one generation, replaced whole too, with the edit file's
// permissions), and that path is returned; nothing is returned when nothing was kept.
std::optional<std::string> toTextEditor(const std::vector<std::string>& arrayOfPages,
                                        const std::string& outputFileLocation);

// The whole content of the UTF-8 text file `fileName` as one string, in a list of one: one
// leading byte-order mark skipped, CR LF and lone CR folded to LF.
std::vector<std::string> openTXT(const std::string& fileName);

// Reads the edit file once and cuts its pages into chapters of `pagesPerChapter` pages,
// also cutting where a "<chapter>" marker stands. `pagesPerChapter` must be at least 1.
std::vector<std::string> fromTextEditor(const std::string& fileName, int pagesPerChapter);

// Called after each chapter position has been dealt with (rendered or passed over):
// `done` of `total` positions.
using ChapterProgress = std::function<void(std::size_t done, std::size_t total)>;

// The audio file of the chapter at `position` (from 0): "<outputFileLocation>/<position + 1>.mp3".
std::string audioFilePath(const std::string& outputFileLocation, std::size_t position);

// Speaks every chapter that holds a letter into "<outputFileLocation>/<k + 1>.mp3". Files appear
// strictly in order, one at a time, even when the client speaks several chapters at once
// (SpeechClient::chaptersAtOnce). The first error in chapter order ends the call and goes up
// unchanged; files already written stay, and nothing of a later chapter is left.
void audioConvert(const std::vector<std::string>& arrayOfStrings,
                  const std::string& outputFileLocation, const std::string& SelectedLanguage,
                  platform::SpeechClient& speechClient, const ChapterProgress& progress = {});

}  // namespace sorrelin
