#pragma once
// "chapter k of n (p%), 0:14:05 of audio, about 0:02:31 left" on one terminal line, rewritten
// in place while a conversion runs.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace sorrelin::cli {

class ProgressLine {
public:
    // Shows nothing when `enabled` is false: the line is only for a person watching a
    // terminal, never for a log or a pipe.
    ProgressLine(std::ostream& out, bool enabled);
    // Ends the line, also when an error cut the conversion short, so that what is printed
    // next starts on a line of its own.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `done` of `total` chapters are dealt with; shows the one being worked on next, the
    // seconds of audio made so far and, when known, the seconds the rest will take.
    void update(std::size_t done, std::size_t total, double audioSeconds,
                std::optional<double> secondsLeft);
    // Blanks the line, so that a console line printed next starts on a clean line; the next
    // update shows it again.
    void clear();

private:
    std::ostream& out_;
    bool enabled_;
    std::size_t shownLength_ = 0;
};

// "h:mm:ss" for a number of seconds, rounded to whole seconds.
std::string clockTime(double seconds);

// Whether the error stream is a terminal, where a line rewritten in place makes sense.
bool errorStreamIsTerminal();

}  // namespace sorrelin::cli
