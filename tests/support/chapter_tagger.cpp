/*
 * Rewrites the ID3v2 tag of an existing MP3 through TagLib and makes tiny pictures that can serve
 * as its cover. Tagging opens the file, drops the frames it is about to rebuild, sets the new
 * values and saves. The two picture functions share one encoder routine, which fills a single grey
 * frame and returns the encoded bytes as a string. Failures are thrown as std::runtime_error.
 */
#include "tests/support/chapter_tagger.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/common.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <memory>
#include <stdexcept>

namespace sorrelin::test {

namespace {

// TagLib reads a plain std::string as Latin-1, so without the explicit encoding a two-byte "é"
// would become two characters.
TagLib::String utf8(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }

std::string encodedSquare(AVCodecID codecId, AVPixelFormat pixels) {
    const AVCodec* codec = avcodec_find_encoder(codecId);
    if (codec == nullptr) throw std::runtime_error("no image encoder");
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> context(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    context->width = 64;
    context->height = 48;
    context->pix_fmt = pixels;
    // A still picture has no timing, but libavcodec will not open a video encoder without a time
    // base.
    context->time_base = AVRational{1, 25};
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        throw std::runtime_error("cannot open the image encoder");
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                       [](AVFrame* f) { av_frame_free(&f); });
    frame->width = context->width;
    frame->height = context->height;
    frame->format = pixels;
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("no frame");
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(pixels);
    // Byte 128 is mid grey in RGB and, in YUV, middle luma with neutral chroma. For YUVJ420P the
    // chroma planes have half the rows, 48 >> 1 = 24; RGB24 has only plane 0.
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->data[plane]; ++plane) {
        const int rows =
            plane == 0 ? frame->height : AV_CEIL_RSHIFT(frame->height, layout->log2_chroma_h);
        std::memset(frame->data[plane], 128,
                    static_cast<std::size_t>(frame->linesize[plane]) * rows);
    }
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                          [](AVPacket* p) { av_packet_free(&p); });
    // There is no flush, so this suits only encoders that return a packet for the first frame at
    // once; one that asks for more input ends in the throw.
    if (avcodec_send_frame(context.get(), frame.get()) < 0 ||
        avcodec_receive_packet(context.get(), packet.get()) < 0)
        throw std::runtime_error("cannot encode the image");
    return std::string(reinterpret_cast<const char*>(packet->data),
                       static_cast<std::size_t>(packet->size));
}

}  // namespace

void tagChapterFile(const std::string& path, const ChapterTagging& tagging) {
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isValid()) throw std::runtime_error("TagLib cannot open " + path);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    // addFrame appends, so tagging a file twice would otherwise leave duplicates. This removes
    // every TXXX frame, not just SORRELIN_SOURCE, and an old picture goes even when no new cover
    // is given.
    for (const char* frame : {"TRCK", "TXXX", "APIC"}) tag->removeFrames(frame);
    tag->setTitle(utf8(tagging.title));
    tag->setAlbum(utf8(tagging.album));
    tag->setArtist(utf8(tagging.artist));
    // With year 0, a year already in the tag stays.
    if (tagging.year > 0) tag->setYear(tagging.year);
    auto* track = new TagLib::ID3v2::TextIdentificationFrame("TRCK", TagLib::String::UTF8);
    track->setText(std::to_string(tagging.track) + "/" + std::to_string(tagging.trackCount));
    // The tag takes ownership of each added frame and deletes it, hence the bare new.
    tag->addFrame(track);
    auto* source = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
    source->setDescription("SORRELIN_SOURCE");
    source->setText(utf8(tagging.source));
    tag->addFrame(source);
    if (tagging.frontCoverJpeg) {
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setMimeType("image/jpeg");
        picture->setPicture(TagLib::ByteVector(
            tagging.frontCoverJpeg->data(), static_cast<unsigned>(tagging.frontCoverJpeg->size())));
        tag->addFrame(picture);
    }
    // Only the ID3v2 tag is written, as version 2.4; StripOthers removes other tags, such as
    // ID3v1, from the file.
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4))
        throw std::runtime_error("TagLib cannot save the tag of " + path);
}

std::string smallJpeg() { return encodedSquare(AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P); }
std::string smallPng() { return encodedSquare(AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24); }

}  // namespace sorrelin::test
