// The names of AtomicFile's temporary files, the same on every system.

#include <algorithm>
#include <cctype>
#include <random>

#include "platform/stale_temporary_files.h"

namespace sorrelin::platform {

namespace {

constexpr std::string_view kSuffix = ".tmp";

bool isTag(std::string_view tag) {
    // The cast matters because isalnum is undefined for negative values, which a plain char above
    // 0x7F can have.
    return tag.size() == kTemporaryTagLength && std::all_of(tag.begin(), tag.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

}  // namespace

std::string randomTemporaryTag() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each thread seeds its own generator once, so no lock is needed.
    thread_local std::mt19937 generator{std::random_device{}()};
    // The range is inclusive and sizeof counts the closing NUL: 63 - 2 = 61, the index of the
    // final '9'.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string tag(kTemporaryTagLength, ' ');
    for (char& c : tag) c = kAlphabet[pick(generator)];
    return tag;
}

std::string temporaryNameFor(std::string_view name, std::string_view tag) {
    std::string result;
    // The 2 stands for the two dots: "a.txt" becomes ".a.txt.", then the tag, then ".tmp".
    result.reserve(name.size() + tag.size() + kSuffix.size() + 2);
    result += '.';
    result += name;
    result += '.';
    result += tag;
    result += kSuffix;
    return result;
}

bool isTemporaryNameFor(std::string_view entry, std::string_view name) {
    // This exact length makes the indexing below valid, and stops a temporary file of "a.b" from
    // matching the name "a".
    if (entry.size() != name.size() + kTemporaryTagLength + kSuffix.size() + 2) return false;
    if (entry[0] != '.' || entry.substr(1, name.size()) != name) return false;
    if (entry[1 + name.size()] != '.' || !entry.ends_with(kSuffix)) return false;
    return isTag(entry.substr(name.size() + 2, kTemporaryTagLength));
}

}  // namespace sorrelin::platform
