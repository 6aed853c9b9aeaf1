// How much fetching several parts of a chapter at once gains against a distant service: a
// 10,000-character chapter, spoken by the local test service with 150 ms added to every
// answer, fetched with the default number of parts in flight and with one part at a time by
// the same client. Both must write the same bytes; the ratio of their times is printed last.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "platform/speech/online/online_speech.h"
#include "platform/speech/online/text_parts.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/translate_server.h"

namespace {

using namespace std::chrono_literals;
using sorrelin::platform::kDefaultPartsInFlight;

constexpr std::size_t kChapterCharacters = 10'000;

std::string chapter() {
    const std::string sentences[] = {
        "The keeper climbed the stairs of the lighthouse at dusk, as he had done for thirty "
        "years. ",
        "Below him the sea, grey and restless, broke over the rocks; gulls wheeled and cried. ",
        "Nobody came that winter, and the boat that brought his supplies was late again. ",
        "He wrote in his log: wind from the west, rain, one ship seen far out, heading north. "};
    std::string text;
    for (std::size_t i = 0; text.size() < kChapterCharacters; ++i) text += sentences[i % 4];
    text.resize(kChapterCharacters);
    return text;
}

struct Shared {
    sorrelin::test::TranslateServer server;
    sorrelin::test::ScratchDir folder;
    std::string text = chapter();
    std::map<std::size_t, std::string> output;        // by parts in flight
    std::map<std::size_t, double> secondsPerChapter;  // by parts in flight

    Shared() {
        server.setDelay(150ms, 150ms);
        // Made before timing, so that only the exchanges are measured.
        for (const std::string& part : sorrelin::platform::cutIntoSpeechParts(text))
            server.speechFor(part);
    }
};

Shared& shared() {
    static Shared instance;
    return instance;
}

void BM_OnlineChapter(benchmark::State& state) {
    Shared& world = shared();
    const auto inFlight = static_cast<std::size_t>(state.range(0));
    sorrelin::platform::OnlineSpeechOptions options;
    options.serviceUrl = world.server.baseUrl();
    options.partsInFlight = inFlight;
    const auto client = sorrelin::platform::makeOnlineSpeechClient(options);
    const std::string path = world.folder.file(std::to_string(inFlight) + ".mp3");
    double seconds = 0;
    long long chapters = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        client->buildRequest(world.text, "en")->saveTo(path);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++chapters;
    }
    world.output[inFlight] = sorrelin::test::readFile(path);
    world.secondsPerChapter[inFlight] = seconds / static_cast<double>(chapters);
    state.counters["parts"] =
        static_cast<double>(sorrelin::platform::cutIntoSpeechParts(world.text).size());
}

BENCHMARK(BM_OnlineChapter)
    ->Arg(static_cast<long>(kDefaultPartsInFlight))
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Shared& world = shared();
    if (world.output.size() != 2) return 0;  // a filter left one of the pair out
    const std::string& parallel = world.output[kDefaultPartsInFlight];
    if (parallel.empty() || parallel != world.output[1]) {
        std::fprintf(stderr, "The two runs wrote different MP3 files.\n");
        return 1;
    }
    std::printf(
        "%zu parts in flight: %.2f s a chapter; 1 part: %.2f s; %.2f times faster, "
        "same %zu bytes\n",
        kDefaultPartsInFlight, world.secondsPerChapter[kDefaultPartsInFlight],
        world.secondsPerChapter[1],
        world.secondsPerChapter[1] / world.secondsPerChapter[kDefaultPartsInFlight],
        parallel.size());
    return 0;
}
