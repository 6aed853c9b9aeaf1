#pragma once
// "chapter k of n (p%)" on one terminal line, rewritten in place while a conversion runs.

#include <cstddef>
#include <iosfwd>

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

    // `done` of `total` chapters are dealt with; shows the one being worked on next.
    void update(std::size_t done, std::size_t total);

private:
    std::ostream& out_;
    bool enabled_;
    std::size_t shownLength_ = 0;
};

// Whether the error stream is a terminal, where a line rewritten in place makes sense.
bool errorStreamIsTerminal();

}  // namespace sorrelin::cli
