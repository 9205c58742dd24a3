#include <benchmark/benchmark.h>

#include "engine/Engine.hpp"
#include "engine/audio/Synth.hpp"

namespace {

engine::EngineConfig Content() {
    engine::EngineConfig c;
    c.contentDir = RR_TEST_CONTENT_DIR;
    return c;
}

// What the window pays before its first frame: every clip of the game rendered from its
// parameters, checks included (the content files are parsed once, then cached).
void BM_RenderAllSounds(benchmark::State& state) {
    engine::Engine e(Content());
    size_t samples = 0;
    for (auto _ : state) {
        const engine::SoundBank bank = engine::SoundBank::Load(e, engine::kSoundSampleRate);
        samples = 0;
        for (const auto& [name, s] : bank.Clips()) samples += s.size();
    }
    state.counters["seconds_of_sound"] = double(samples) / engine::kSoundSampleRate;
}
BENCHMARK(BM_RenderAllSounds)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work on one thread.
void BM_RenderAllSoundsOneThread(benchmark::State& state) {
    engine::Engine e(Content());
    const engine::Json& doc = e.resources.LoadJson("audio/synth");
    const engine::Json& clips = e.resources.LoadJson("audio/clips");
    std::vector<engine::SynthClip> parsed;
    for (auto& [name, entry] : doc.items())
        parsed.push_back(
            engine::ParseSynthClip(entry, name, clips.at(name).get<double>(), "audio/synth.json"));
    for (auto _ : state)
        for (const auto& clip : parsed)
            benchmark::DoNotOptimize(engine::RenderSynthClip(clip, engine::kSoundSampleRate));
}
BENCHMARK(BM_RenderAllSoundsOneThread)->Unit(benchmark::kMillisecond);

}  // namespace
