/*
 * Turns a struct of chapter fields into the bytes of an ID3v2.4 tag, and splits a tagged MP3 back
 * into those fields and the audio after them. Writing passes text through a UTF-8 repair step
 * before TagLib sees it. Reading loads the whole file into memory, lets TagLib parse that copy,
 * and uses the size in the tag's header to find where the audio begins. Both directions use the
 * same frame ids and descriptions, so a field added to one needs its match in the other.
 */
#include "platform/tags/mp3_tag.h"

#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/file_names.h"
#include "platform/tags/front_cover.h"

namespace sorrelin::platform {

namespace {

TagLib::String utf8(const std::string& text) {
    return TagLib::String(wellFormedUtf8(text), TagLib::String::UTF8);
}

std::string fromTag(const TagLib::String& text) { return text.to8Bit(true); }

// Text frames are written in UTF-8, which ID3v2.4 allows and every current player reads.
void addText(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
    if (text.empty()) return;
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(TagLib::ByteVector(id),
                                                                          TagLib::String::UTF8);
    frame->setText(utf8(text));
    // The tag owns the frame from here on and deletes it.
    tag.addFrame(frame.release());
}

void addUserText(TagLib::ID3v2::Tag& tag, const char* description, const std::string& text) {
    if (text.empty()) return;
    tag.addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(
        description, TagLib::StringList(utf8(text)), TagLib::String::UTF8));
}

std::string textOf(TagLib::ID3v2::Tag& tag, const char* id) {
    // Several frames may share an id; the first one wins, and no frame gives an empty string.
    const TagLib::ID3v2::FrameList& frames = tag.frameListMap()[id];
    return frames.isEmpty() ? std::string() : fromTag(frames.front()->toString());
}

std::string userTextOf(TagLib::ID3v2::Tag& tag, const char* description) {
    auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(&tag, description);
    if (!frame) return {};
    const TagLib::StringList values = frame->fieldList();
    // The first field is the description itself.
    return values.size() < 2 ? std::string() : fromTag(values[1]);
}

// The length of a well-formed UTF-8 sequence at `at`, or 0.
std::size_t sequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Bounds for the second byte only; later bytes always range from 0x80 to 0xBF. Some lead bytes
    // narrow them to shut out overlong forms: E0 80 80 would spell U+0000 in three bytes, so after
    // E0 the second byte starts at A0.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end of a cut-off
    // sequence. The caller keeps `at` below the size, so the subtraction cannot wrap.
    if (text.size() - at < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string wellFormedUtf8(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceAt(text, at);
        if (length == 0) {
            // Only one byte is skipped, so decoding resumes at the very next one: E2 82 41 becomes
            // two U+FFFD and then "A", and the valid letter survives.
            result += "\xEF\xBF\xBD";
            ++at;
        } else {
            result.append(text, at, length);
            at += length;
        }
    }
    return result;
}

std::string renderMp3Tag(const Mp3Tag& fields) {
    TagLib::ID3v2::Tag tag;
    addText(tag, "TIT2", fields.title);
    addText(tag, "TALB", fields.album);
    addText(tag, "TPE1", fields.artist);
    // Track 3 of 12 is written as "3/12", and as "3" when the count is 0. Without a track number
    // the count is dropped too.
    if (fields.track > 0)
        addText(tag, "TRCK",
                std::to_string(fields.track) +
                    (fields.trackCount > 0 ? "/" + std::to_string(fields.trackCount) : ""));
    addUserText(tag, kSourceFrame, fields.source);
    addUserText(tag, kAudioFrame, fields.audioDigest);
    if (fields.frontCover) addFrontCover(tag, *fields.frontCover);
    const TagLib::ByteVector bytes = tag.render(TagLib::ID3v2::v4);
    return std::string(bytes.data(), bytes.size());
}

std::optional<TaggedMp3> readTaggedMp3(const std::string& path) {
    // A folder of that name, a device or a pipe holds no tag to read.
    std::error_code error;
    // With the error_code overload, a path that cannot be examined gives false instead of
    // throwing.
    if (!std::filesystem::is_regular_file(pathFromUtf8(path), error)) return std::nullopt;
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An ID3v2 header is 10 bytes long. It must sit at offset 0, because the audio is cut off by
    // the tag's size counted from the start of the file.
    if (in.bad() || bytes.size() < 10 || bytes.compare(0, 3, "ID3") != 0) return std::nullopt;

    // TagLib parses the bytes already read rather than the path, so the tag and the audio come
    // from the same content. The stream is declared before the file object, which uses it and so
    // must be destroyed first.
    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    // Passing false keeps TagLib from creating an empty tag when the file has none.
    TagLib::ID3v2::Tag* tag = file.isValid() ? file.ID3v2Tag(false) : nullptr;
    if (!tag || !tag->header()) return std::nullopt;
    const std::size_t tagSize = tag->header()->completeTagSize();
    // The size is the file's own claim. A header announcing 5000 bytes in a 3000-byte file is
    // refused here; substr below would throw on it.
    if (tagSize < 10 || tagSize > bytes.size()) return std::nullopt;

    TaggedMp3 result;
    result.tag.title = textOf(*tag, "TIT2");
    result.tag.album = textOf(*tag, "TALB");
    result.tag.artist = textOf(*tag, "TPE1");
    const std::string track = textOf(*tag, "TRCK");
    if (!track.empty()) {
        // atoi stops at the slash, so "3/12" gives 3; text that does not start with a number gives
        // 0.
        result.tag.track = std::atoi(track.c_str());
        const std::size_t slash = track.find('/');
        if (slash != std::string::npos)
            result.tag.trackCount = std::atoi(track.c_str() + slash + 1);
    }
    result.tag.source = userTextOf(*tag, kSourceFrame);
    result.tag.audioDigest = userTextOf(*tag, kAudioFrame);
    result.tag.frontCover = frontCoverOf(*tag);
    result.audio = bytes.substr(tagSize);
    return result;
}

}  // namespace sorrelin::platform
