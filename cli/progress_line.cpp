/*
 * Keeps one progress line up to date by returning to the line's start and writing over it.
 * shownLength_ ties the methods together: it holds how many columns may still carry text, and zero
 * means there is nothing to blank or to end.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace sorrelin::cli {

ProgressLine::ProgressLine(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}

ProgressLine::~ProgressLine() {
    if (shownLength_ > 0) out_ << '\n' << std::flush;
}

std::string clockTime(double seconds) {
    // Rounding comes before the split, so 3725.6 becomes 3726 and prints as 1:02:06. Negative
    // input shows 0:00:00.
    const long long whole = std::llround(std::max(seconds, 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return text;
}

void ProgressLine::update(std::size_t done, std::size_t total, double audioSeconds,
                          std::optional<double> secondsLeft) {
    if (!enabled_ || total == 0) return;
    // With 3 of 10 done this shows chapter 4 and 30%; with all 10 done it stays at 10.
    const std::size_t current = done < total ? done + 1 : total;
    std::string text = "chapter " + std::to_string(current) + " of " + std::to_string(total) +
                       " (" + std::to_string(done * 100 / total) + "%), " +
                       clockTime(audioSeconds) + " of audio";
    if (secondsLeft && done < total) text += ", about " + clockTime(*secondsLeft) + " left";
    // Blank out what is left of a longer earlier text, so no stray digits remain.
    const std::size_t length = text.size();
    if (length < shownLength_) text.append(shownLength_ - length, ' ');
    out_ << '\r' << text << std::flush;
    shownLength_ = std::max(shownLength_, length);
}

void ProgressLine::clear() {
    if (shownLength_ == 0) return;
    out_ << '\r' << std::string(shownLength_, ' ') << '\r' << std::flush;
    shownLength_ = 0;
}

bool errorStreamIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace sorrelin::cli
