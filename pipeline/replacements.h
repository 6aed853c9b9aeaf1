#pragma once
// Pronunciations and replacements: the user's own list of patterns and what to say instead,
// applied to each chapter's text before either voice speaks it ("Dr." as "Doctor", a name the
// voice gets wrong spelled the way it sounds, "[12]" note markers taken out).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelin {

// A list read from a UTF-8 text file of lines "pattern<TAB>replacement": the pattern is an ICU
// regular expression, the replacement may name its groups as $1, $2 ... (a literal "$" or "\"
// is written "\$" or "\\"). Lines starting with '#' and blank lines are ignored. The rules
// apply one after another, each to every match in the text the previous one left.
class Replacements {
public:
    // Throws InvalidInput naming the file and the line for a line without a tab, an empty or
    // invalid pattern, or a replacement naming a group its pattern does not have; IoError when
    // the file cannot be read; InvalidInput with the byte offset for text that is not UTF-8.
    static Replacements load(const std::string& fileName);
    Replacements(Replacements&&) noexcept;
    Replacements& operator=(Replacements&&) noexcept;
    ~Replacements();

    std::size_t size() const;
    // `text` with every rule applied. Throws InvalidInput naming the file and line of a rule
    // that takes too long on this text (a pattern that backtracks without end).
    std::string apply(std::string_view text) const;
    void applyToAll(std::vector<std::string>& texts) const;

private:
    struct Rule;
    Replacements();
    std::string fileName_;
    std::vector<std::unique_ptr<Rule>> rules_;
};

}  // namespace sorrelin
