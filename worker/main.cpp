// sorrelin-speech-worker: one espeak-ng of its own, speaking the chapters its parent sends, one
// at a time, and sending back their MP3 bytes. It ends when its parent closes the socket.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "platform/errors.h"
#include "platform/speech/offline/espeak_engine.h"
#include "platform/speech/offline/offline_rendering.h"
#include "platform/speech/offline/worker_protocol.h"

namespace {

using namespace sorrelin;
using namespace sorrelin::platform;

// The audio goes back over the socket as it is made.
class SocketOutput : public AudioOutput {
public:
    explicit SocketOutput(int socket) : socket_(socket) {}
    void write(std::string_view bytes) override { send(worker::Type::Audio, bytes); }
    void overwriteStart(std::string_view bytes) override { send(worker::Type::Rewrite, bytes); }
    const std::string& name() const override { return name_; }

private:
    void send(worker::Type type, std::string_view bytes) {
        if (!worker::send(socket_, type, bytes))
            throw IoError("The program that asked for the speech is gone.");
    }
    int socket_;
    std::string name_ = "the chapter";
};

bool report(int socket, char kind, const std::string& message) {
    return worker::send(socket, worker::Type::Failed,
                        worker::fields({std::string_view(&kind, 1), message}));
}

}  // namespace

int main(int argc, char**) {
    if (argc != 1 || isatty(STDIN_FILENO)) {
        static const char kUsage[] =
            "sorrelin-speech-worker is started by sorrelin and sorrelin-cli to speak chapters; "
            "it takes no arguments and is not meant to be run by hand.\n";
        (void)!::write(STDERR_FILENO, kUsage, sizeof kUsage - 1);
        return 2;
    }
    // The socket keeps a descriptor of its own; standard output goes to the error stream, so
    // that nothing a library prints can mix into the messages.
    const int socket = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (socket < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);

    worker::Reader reader(socket);
    while (true) {
        bool ended = false;
        const std::optional<worker::Message> message = reader.next(-1, ended);
        if (ended) return EXIT_SUCCESS;
        if (!message) continue;
        const auto values = worker::fieldsOf(message->payload, 3);
        if (message->type != worker::Type::Speak || !values) return EXIT_FAILURE;
        const std::string& voice = (*values)[0];
        const int rate = std::atoi((*values)[1].c_str());
        SocketOutput output(socket);
        bool sent = true;
        try {
            speakOffline(EspeakEngine::instance(), (*values)[2], voice, rate, output, nullptr);
            sent = worker::send(socket, worker::Type::Done, {});
        } catch (const InvalidInput& error) {
            sent = report(socket, worker::kInvalidInput, error.what());
        } catch (const IoError& error) {
            sent = report(socket, worker::kIoError, error.what());
        } catch (const std::exception& error) {
            sent = report(socket, worker::kServiceError, error.what());
        }
        if (!sent) return EXIT_FAILURE;
    }
}
