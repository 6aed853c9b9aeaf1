/*
 * Turns a text file of tab-separated rules into compiled ICU patterns and runs them over chapter
 * texts. Loading checks each line and stops at the first bad one, so a list exists only when the
 * whole file was accepted. Applying converts the text to ICU's UTF-16 form once, feeds each rule's
 * result to the next rule and converts back at the end. File name and line number are kept after
 * loading so that a failure while applying can still point at the rule.
 */
#include "pipeline/replacements.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>

#include "pipeline/page_lines.h"
#include "pipeline/pipeline.h"
#include "platform/errors.h"

namespace sorrelin {

namespace {

// In steps of ICU's match engine, roughly milliseconds: far more than any sane pattern needs on
// a chapter, little enough that a runaway one is reported instead of hanging the conversion.
constexpr std::int32_t kMatchTimeLimit = 20000;

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The highest group a replacement names with "$n" (ICU reads the longest number that the
// pattern has groups for; one digit is enough to find a reference to a missing group).
int highestGroupNamed(const icu::UnicodeString& replacement) {
    // Stays 0 when no group is named: "$1 and $3" gives 3, "\$5" gives 0, and "$12" counts as 1.
    int highest = 0;
    for (std::int32_t i = 0; i < replacement.length(); ++i) {
        const char16_t c = replacement.charAt(i);
        if (c == u'\\') {
            // Steps over the escaped character too, so the "$" of "\$5" is not taken for a
            // reference.
            ++i;
        } else if (c == u'$' && i + 1 < replacement.length()) {
            const char16_t digit = replacement.charAt(i + 1);
            if (digit >= u'0' && digit <= u'9') highest = std::max(highest, digit - u'0');
        }
    }
    return highest;
}

}  // namespace

// Defined here so that the header needs no ICU types.
struct Replacements::Rule {
    std::size_t lineNumber = 0;
    std::unique_ptr<icu::RegexPattern> pattern;
    icu::UnicodeString replacement;
};

// Defaulted here rather than in the header, because destroying a unique_ptr to Rule needs the
// complete type.
Replacements::Replacements() = default;
Replacements::Replacements(Replacements&&) noexcept = default;
Replacements& Replacements::operator=(Replacements&&) noexcept = default;
Replacements::~Replacements() = default;

Replacements Replacements::load(const std::string& fileName) {
    // The lines below are views into this string, so it must outlive the loop.
    const std::string content = openTXT(fileName).front();
    Replacements list;
    list.fileName_ = fileName;
    const std::vector<std::string_view> lines = splitLines(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Only a '#' in the first column makes a comment; a pattern that begins with one can be
        // written "\#".
        if (isBlankLine(line) || line.starts_with('#')) continue;
        const std::string where = "\"" + fileName + "\", line " + std::to_string(i + 1);
        // The first tab divides the line; later tabs belong to the replacement. Nothing after the
        // tab is allowed and deletes what the pattern matches.
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            throw InvalidInput(where +
                               ": no tab between the pattern and its replacement. Write "
                               "\"pattern<TAB>replacement\", or start the line with # to "
                               "make it a comment.");
        if (tab == 0) throw InvalidInput(where + ": the pattern before the tab is empty.");

        auto rule = std::make_unique<Rule>();
        rule->lineNumber = i + 1;
        UParseError position{};
        UErrorCode status = U_ZERO_ERROR;
        rule->pattern.reset(
            icu::RegexPattern::compile(unicode(line.substr(0, tab)), 0, position, status));
        if (U_FAILURE(status))
            throw InvalidInput(where + ": the pattern is not a valid regular expression (" +
                               u_errorName(status) + " at character " +
                               std::to_string(position.offset + 1) + ").");
        rule->replacement = unicode(line.substr(tab + 1));
        // Checked now rather than on the first match, which may come hours into a conversion.
        std::unique_ptr<icu::RegexMatcher> matcher(rule->pattern->matcher(status));
        const int named = highestGroupNamed(rule->replacement);
        if (U_SUCCESS(status) && named > matcher->groupCount())
            throw InvalidInput(where + ": the replacement names group $" + std::to_string(named) +
                               ", but the pattern has " + std::to_string(matcher->groupCount()) +
                               (matcher->groupCount() == 1 ? " group." : " groups."));
        list.rules_.push_back(std::move(rule));
    }
    return list;
}

std::size_t Replacements::size() const { return rules_.size(); }

std::string Replacements::apply(std::string_view text) const {
    icu::UnicodeString current = unicode(text);
    for (const std::unique_ptr<Rule>& rule : rules_) {
        // Fresh for each rule: ICU calls do nothing once the status holds a failure, so the first
        // error survives to the checks below.
        UErrorCode status = U_ZERO_ERROR;
        // The matcher refers to `current` without copying it, so the result goes into a separate
        // string and `current` changes only after the matching is done.
        std::unique_ptr<icu::RegexMatcher> matcher(rule->pattern->matcher(current, status));
        if (U_SUCCESS(status)) matcher->setTimeLimit(kMatchTimeLimit, status);
        icu::UnicodeString replaced;
        if (U_SUCCESS(status)) replaced = matcher->replaceAll(rule->replacement, status);
        const std::string where = "\"" + fileName_ + "\", line " + std::to_string(rule->lineNumber);
        // Tested before the general check, since a time-out is a failure code as well.
        if (status == U_REGEX_TIME_OUT)
            throw InvalidInput(where +
                               ": the pattern takes too long on this text; simplify it (nested "
                               "repetitions such as (a+)+ can take forever).");
        if (U_FAILURE(status))
            throw InvalidInput(where + ": the replacement cannot be applied (" +
                               u_errorName(status) + ").");
        current = replaced;
    }
    return utf8(current);
}

void Replacements::applyToAll(std::vector<std::string>& texts) const {
    // Spares every text the conversion to UTF-16 and back when there is nothing to apply.
    if (rules_.empty()) return;
    for (std::string& text : texts) text = apply(text);
}

}  // namespace sorrelin
