#pragma once
// What the offline client and its worker processes say to each other over a socket: the
// client asks for one chapter at a time; the worker answers with the chapter's MP3 bytes as
// they are made, then with "done" or with the error that ended it. Each message is a type
// byte, a 32-bit length (little-endian) and that many bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelin::platform::worker {

enum class Type : char {
    Speak = 'S',    // client: fields voice, words per minute, text
    Audio = 'A',    // worker: bytes to append
    Rewrite = 'R',  // worker: bytes to write over the start of the stream
    Done = 'D',     // worker: the chapter is complete
    Failed = 'F',   // worker: fields error kind, message
};

// The kind of a Failed message's error, so that it reaches the user as the same kind.
inline constexpr char kInvalidInput = 'I';
inline constexpr char kIoError = 'O';
inline constexpr char kServiceError = 'S';

struct Message {
    Type type;
    std::string payload;
};

// A payload of several fields, each with its length in front.
std::string fields(const std::vector<std::string_view>& values);
// The fields of a payload; nothing when it is malformed or holds another number of fields.
std::optional<std::vector<std::string>> fieldsOf(std::string_view payload, std::size_t count);

// Writes the whole message; false when the other side is gone. Never raises SIGPIPE.
bool send(int fd, Type type, std::string_view payload);

// Gathers messages from a socket.
class Reader {
public:
    explicit Reader(int fd) : fd_(fd) {}
    // The next message, waiting at most `timeoutMilliseconds` (-1: as long as it takes) for
    // more bytes. Sets `ended` and gives nothing when the other side closed its end, or sent
    // something that is no message; gives nothing without `ended` when the time ran out.
    std::optional<Message> next(int timeoutMilliseconds, bool& ended);

private:
    std::optional<Message> parsed();

    int fd_;
    std::string buffer_;
};

}  // namespace sorrelin::platform::worker
