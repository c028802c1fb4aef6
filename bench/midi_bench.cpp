// Input latency of MIDI: from a note handed to the loopback driver on a
// thread of its own to the outlet of a notein object, with the default
// settings (the main thread polls the scheduler once a millisecond, as its
// tick does) and with overdrive (the timer thread polls, every millisecond).
// Reports median, 99th percentile and most, in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "core/files/paths/path.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sched.h"
#include "midisystem/sysmidi.h"
#include "system/machoglue.h"
#include "core/sched/timebase.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int k_notes = 2000;
std::vector<Clock::time_point> s_sent(k_notes), s_heard(k_notes);
std::atomic<int> s_count{0};

struct Stamp {
    t_object ob;
};

void stamp_int(Stamp *, t_atom_long pitch)
{
    int i = s_count.load();
    if (i < k_notes) {
        s_heard[i] = Clock::now();
        s_count.store(i + 1);
    }
    (void)pitch;
}

t_midiportinfo *loopback_out()
{
    static t_midiportinfo *port = [] {
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        short path = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(ZUN_TEST_BUNDLES_DIR "/testmididrivers", &path, name);
        sysmidi_loadfolder(path);
        return sysmidi_nametoport(gensym("loopback"), 0);
    }();
    return port;
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    size_t i = (size_t)(q * (double)(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void BM_MidiInputLatency(benchmark::State &state)
{
    bool overdrive = state.range(0) != 0;
    t_midiportinfo *out = loopback_out();
    if (!out) {
        state.SkipWithError("no loopback driver");
        return;
    }
    t_class *c = class_new("midibenchstamp", nullptr, nullptr, sizeof(Stamp), nullptr, 0);
    class_addmethod(c, (method)stamp_int, "int", ATOMTYPE_LONG, 0);
    class_register(gensym("nobox"), c);
    t_atom port;
    atom_setsym(&port, gensym("loopback"));
    auto *in = (t_object *)object_new_typed(gensym("box"), gensym("notein"), 1, &port);
    auto *stamp = (t_object *)object_alloc(c);
    outlet_add(outlet_nth(in, 0), stamp);
    g_zun_overdrive = overdrive ? 1 : 0;
    systimer_setinterval(1.0);
    if (overdrive)
        systimer_start();
    std::vector<double> latency;
    for (auto _ : state) {
        s_count.store(0);
        std::atomic<bool> sending{true};
        std::thread driver([&] {
            std::mt19937 rng(7);
            std::uniform_int_distribution<int> gap(100, 900);
            for (int i = 0; i < k_notes; i++) {
                std::this_thread::sleep_for(std::chrono::microseconds(gap(rng)));
                while (s_count.load() < i)
                    std::this_thread::yield();
                s_sent[i] = Clock::now();
                sysmidi_sendbytes(out, 3, 0x90, 60, 100);
            }
            sending = false;
        });
        while (sending.load() || s_count.load() < k_notes) {
            if (!overdrive)
                sched_poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        driver.join();
        for (int i = 0; i < k_notes; i++)
            latency.push_back(std::chrono::duration<double, std::milli>(s_heard[i] - s_sent[i]).count());
    }
    if (overdrive)
        systimer_stop();
    g_zun_overdrive = 0;
    object_free(in);
    object_free(stamp);
    state.counters["median_ms"] = percentile(latency, 0.5);
    state.counters["p99_ms"] = percentile(latency, 0.99);
    state.counters["max_ms"] = percentile(latency, 1.0);
}
BENCHMARK(BM_MidiInputLatency)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
