#include "cli/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace sorrelin::cli {

ProgressLine::ProgressLine(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}

ProgressLine::~ProgressLine() {
    if (shownLength_ > 0) out_ << '\n' << std::flush;
}

void ProgressLine::update(std::size_t done, std::size_t total) {
    if (!enabled_ || total == 0) return;
    const std::size_t current = done < total ? done + 1 : total;
    std::string text = "chapter " + std::to_string(current) + " of " + std::to_string(total) +
                       " (" + std::to_string(done * 100 / total) + "%)";
    // Blank out what is left of a longer earlier text, so no stray digits remain.
    const std::size_t length = text.size();
    if (length < shownLength_) text.append(shownLength_ - length, ' ');
    out_ << '\r' << text << std::flush;
    shownLength_ = std::max(shownLength_, length);
}

bool errorStreamIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace sorrelin::cli
