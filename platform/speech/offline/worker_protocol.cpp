/*
 * Frames and unframes messages on a stream socket, which keeps no message borders of its own.
 * send() writes type, length and payload as one string; Reader gathers the bytes that arrive in
 * buffer_ and cuts complete messages off its front, so one read may bring part of a message or
 * several. fields() and fieldsOf() use the same length encoding again inside a payload.
 */
#include "platform/speech/offline/worker_protocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace sorrelin::platform::worker {

namespace {

// One type byte and four length bytes.
constexpr std::size_t kHeaderBytes = 5;
// A chapter's text or a block of audio is far smaller; anything longer is no message.
constexpr std::uint32_t kMaxPayload = 1u << 30;

// Lowest byte first: 300, which is 0x12C, becomes 2C 01 00 00.
void appendLength(std::string& out, std::uint32_t length) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xFF);
}

std::uint32_t lengthAt(std::string_view data, std::size_t offset) {
    std::uint32_t length = 0;
    // Starts from the highest byte. The unsigned cast keeps a byte of 0x80 or more from being
    // sign-extended over the others.
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(data[offset + i]);
    return length;
}

bool isType(char c) {
    switch (static_cast<Type>(c)) {
        case Type::Speak:
        case Type::Audio:
        case Type::Rewrite:
        case Type::Done:
        case Type::Failed:
            return true;
    }
    return false;
}

}  // namespace

// The values "ab" and "" become ten bytes: 02 00 00 00, a, b, 00 00 00 00. An empty field
// therefore still counts as one.
std::string fields(const std::vector<std::string_view>& values) {
    std::string out;
    for (const std::string_view value : values) {
        appendLength(out, static_cast<std::uint32_t>(value.size()));
        out.append(value);
    }
    return out;
}

std::optional<std::vector<std::string>> fieldsOf(std::string_view payload, std::size_t count) {
    std::vector<std::string> values;
    std::size_t offset = 0;
    while (offset < payload.size()) {
        if (payload.size() - offset < 4) return std::nullopt;
        const std::uint32_t length = lengthAt(payload, offset);
        offset += 4;
        // Compared with what is left, not added to offset, so a huge length cannot wrap round.
        if (length > payload.size() - offset) return std::nullopt;
        values.emplace_back(payload.substr(offset, length));
        offset += length;
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

bool send(int fd, Type type, std::string_view payload) {
    std::string message(1, static_cast<char>(type));
    appendLength(message, static_cast<std::uint32_t>(payload.size()));
    message.append(payload);
    std::string_view rest = message;
    while (!rest.empty()) {
        // The socket may take only part of the message; the loop sends the remainder.
        const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::optional<Message> Reader::parsed() {
    if (buffer_.size() < kHeaderBytes) return std::nullopt;
    const std::uint32_t length = lengthAt(buffer_, 1);
    if (buffer_.size() - kHeaderBytes < length) return std::nullopt;
    Message message{static_cast<Type>(buffer_[0]), buffer_.substr(kHeaderBytes, length)};
    buffer_.erase(0, kHeaderBytes + length);
    return message;
}

std::optional<Message> Reader::next(int timeoutMilliseconds, bool& ended) {
    ended = false;
    while (true) {
        // Checked before parsing, so a bad type or length ends the stream at once instead of
        // making next() gather bytes towards it.
        if (!buffer_.empty() && (!isType(buffer_[0]) || (buffer_.size() >= kHeaderBytes &&
                                                         lengthAt(buffer_, 1) > kMaxPayload))) {
            ended = true;
            return std::nullopt;
        }
        if (std::optional<Message> message = parsed()) return message;
        pollfd wait{fd_, POLLIN, 0};
        const int ready = ::poll(&wait, 1, timeoutMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        // A message received in part stays in buffer_ for the next call.
        if (ready == 0) return std::nullopt;
        char block[65536];
        const ssize_t got = ready < 0 ? -1 : ::read(fd_, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        // Reading 0 bytes means the other side closed; complete messages received before that were
        // already given out.
        if (got <= 0) {
            ended = true;
            return std::nullopt;
        }
        buffer_.append(block, static_cast<std::size_t>(got));
    }
}

}  // namespace sorrelin::platform::worker
