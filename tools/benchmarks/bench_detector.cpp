// Cost of the fall and ride detector per motion sample (it runs 50 times a second on the main
// thread for the whole ride) and per position fix.

#include "engine/RideRecognition.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>

namespace {

constexpr double sampleStep = 0.02; // 50 Hz
// Samples replayed before the detector is reset to its starting state, so that the state a
// benchmark measures lasts (an impact expires after 60 s, that is 3000 samples).
constexpr int period = 2500;

struct Sample
{
    double g;
    double x, y, z;
};

// A phone in a handlebar mount: gravity along -y, tilted back, with road vibration of `shake` g.
std::array<Sample, period> mountedSamples(double shake)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-shake, shake);
    std::array<Sample, period> samples{};
    for (Sample &sample : samples) {
        const double x = noise(random);
        const double y = -0.94 + noise(random);
        const double z = -0.34 + noise(random);
        const double g = std::sqrt(x * x + y * y + z * z);
        sample = {g, x / g, y / g, z / g};
    }
    return samples;
}

// Riding at 6 m/s for 30 s with the phone calm: travel ready, no impact.
RideRecognition riding(double &now)
{
    RideRecognition detector;
    now = 1;
    for (; now <= 30; now += 1) {
        for (int i = 1; i <= 50; ++i)
            detector.motion(now - 1 + i * sampleStep, 1.0, 0, -0.94, -0.34);
        detector.fix(now, 6, 5, 6);
    }
    return detector;
}

void replay(benchmark::State &state, const RideRecognition &start, double startTime,
            const std::array<Sample, period> &samples, bool withFixes)
{
    RideRecognition detector = start;
    int index = 0;
    for (auto _ : state) {
        if (index == period) {
            detector = start;
            index = 0;
        }
        const double at = startTime + (index + 1) * sampleStep;
        const Sample &sample = samples[index];
        detector.motion(at, sample.g, sample.x, sample.y, sample.z);
        if (withFixes && index % 50 == 49)
            benchmark::DoNotOptimize(detector.fix(at, 6, 5, 6));
        ++index;
    }
    benchmark::DoNotOptimize(detector);
    state.SetItemsProcessed(state.iterations());
}

// The common case: riding, travel ready, no impact; a fix once a second.
void BM_MotionWhileRiding(benchmark::State &state)
{
    double now = 0;
    const RideRecognition start = riding(now);
    replay(state, start, now, mountedSamples(0.05), true);
}

// The costliest case: an impact is pending and every calm sample measures the turn from the
// orientation before it (one arc cosine).
void BM_MotionAfterImpact(benchmark::State &state)
{
    double now = 0;
    RideRecognition start = riding(now);
    start.motion(now, 7.5, 0.6, -0.3, -0.74);
    start.fix(now + 0.5, 0, 5, 6);
    if (!start.impact() || !start.before()) {
        state.SkipWithError("the impact with a reference orientation was not registered");
        return;
    }
    replay(state, start, now + 0.5, mountedSamples(0.03), false);
}

// A position fix on its own (once a second in practice).
void BM_Fix(benchmark::State &state)
{
    double now = 0;
    RideRecognition detector = riding(now);
    for (auto _ : state) {
        now += 1;
        detector.motion(now - 0.5, 1.05, 0, -0.94, -0.34);
        benchmark::DoNotOptimize(detector.fix(now, 6, 5, 6));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_MotionWhileRiding);
BENCHMARK(BM_MotionAfterImpact);
BENCHMARK(BM_Fix);
BENCHMARK_MAIN();
