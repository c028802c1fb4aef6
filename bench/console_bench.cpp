// The console's figures, each beside its yardstick in the same run:
//
// - posting: 8 threads post 100,000 lines each into the console's queue
//   while one more thread takes them out as the drain does, beside the same
//   through a std::deque guarded by a std::mutex; "post_ns" is the median,
//   over the 8 threads, of one thread's time per post (the console layer's
//   own lock and its mirror to standard output come before the queue and
//   are not counted here);
// - draining: 10,000 queued lines into rows of the table, in one drain;
// - painting: a page of a console of 10,000 rows, beside a plain toolkit
//   TableListBox painting the same rows with the same colours and font.
//
// Instruction counts, which do not wobble with the machine, come from
// callgrind counting the measured parts alone (divide by the iterations):
//
//     valgrind --tool=callgrind --toggle-collect='*post_alone*' --toggle-collect='*deque_alone*'
//         --toggle-collect='*drain_lines*' --toggle-collect='*paint_console*'
//         --toggle-collect='*paint_plain*' build/bench/console_bench --benchmark_min_time=0
//         --benchmark_filter='OneThread|Drain|Paint'
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/containers/linklist.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/views/console/jzunwindow.h"
#include "jpatcherlib/views/console/jzunwindow_internal.h"
#include "jpatcherlib/views/console/zunviewer.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "jpatcherlib/graphics/text/CharacterHeightFont.h"

namespace {

constexpr int k_threads = 8, k_posts = 100000, k_lines = 10000;
constexpr int k_width = 475, k_height = 480;

t_jzunwindow *console()
{
    static t_jzunwindow *x = [] {
        jzunwindow_show();
        return jzunwindow_get();
    }();
    return x;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// 8 posting threads and one taking: each poster's time per post. With
// rounds above 1 the posters stop after each round's share until the taker
// has emptied the queue (their waiting not counted), so that a queue of
// 10,000 keeps every line.
template <typename Post, typename Take, typename Empty>
std::vector<double> burst(Post post, Take take, Empty empty, int rounds)
{
    std::atomic<bool> stop{false};
    std::thread taker([&] {
        while (!stop.load(std::memory_order_relaxed))
            take();
        take();
    });
    std::vector<double> ns(k_threads);
    std::vector<std::thread> posters;
    std::barrier round(k_threads);
    for (int t = 0; t < k_threads; t++)
        posters.emplace_back([&, t] {
            std::chrono::duration<double, std::nano> took{0};
            for (int r = 0; r < rounds; r++) {
                auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < k_posts / rounds; i++)
                    post();
                took += std::chrono::steady_clock::now() - start;
                round.arrive_and_wait();
                while (!empty())
                    std::this_thread::yield();
                round.arrive_and_wait();
            }
            ns[(size_t)t] = took.count() / k_posts;
        });
    for (std::thread &p : posters)
        p.join();
    stop = true;
    taker.join();
    return ns;
}

// Rounds: 1, a flood that overflows the queue (most lines are dropped, as
// the console drops them); 80, rounds of 10,000 lines that it keeps.
void BM_PostConsoleEightThreads(benchmark::State &state)
{
    t_jzunwindow *x = console();
    int rounds = (int)state.range(0);
    std::vector<double> medians;
    std::atomic<long> taken{0};
    for (auto _ : state) {
        auto post = [x] { jzunwindow_post(x, nullptr, 0, 7, "a line of a console posted by a worker"); };
        auto take = [x, &taken] {
            t_zunentry e;
            bool overflowed = false;
            while (jzunwindow_takeentry(x, e, overflowed))
                taken++;
        };
        auto empty = [x] { return jzunwindow_queued(x) == 0; };
        medians.push_back(median(burst(post, take, empty, rounds)));
    }
    state.counters["post_ns"] = median(medians);
    state.counters["kept"] = (double)taken.load() / (double)(state.iterations() * k_threads * k_posts);
}
BENCHMARK(BM_PostConsoleEightThreads)->Arg(1)->Arg(80)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PostMutexDequeEightThreads(benchmark::State &state)
{
    int rounds = (int)state.range(0);
    std::mutex lock;
    std::deque<std::string> queue;
    std::vector<double> medians;
    for (auto _ : state) {
        auto post = [&] {
            std::string line = "a line of a console posted by a worker";
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(std::move(line));
        };
        auto take = [&] {
            for (;;) {
                std::string line;
                {
                    std::lock_guard<std::mutex> guard(lock);
                    if (queue.empty())
                        return;
                    line = std::move(queue.front());
                    queue.pop_front();
                }
                benchmark::DoNotOptimize(line);
            }
        };
        auto empty = [&] {
            std::lock_guard<std::mutex> guard(lock);
            return queue.empty();
        };
        medians.push_back(median(burst(post, take, empty, rounds)));
    }
    state.counters["post_ns"] = median(medians);
}
BENCHMARK(BM_PostMutexDequeEightThreads)->Arg(1)->Arg(80)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One thread alone, 10,000 posts and their taking out: the cost of a post
// without a lock's contention, which callgrind counts in instructions
// (--toggle-collect='*post_alone*' and '*deque_alone*').
__attribute__((noinline)) void post_alone(t_jzunwindow *x)
{
    for (int i = 0; i < k_lines; i++)
        jzunwindow_post(x, nullptr, 0, 7, "a line of a console posted by a worker");
}

void take_all(t_jzunwindow *x)
{
    t_zunentry e;
    bool overflowed = false;
    while (jzunwindow_takeentry(x, e, overflowed)) {
    }
}

void BM_PostConsoleOneThread(benchmark::State &state)
{
    t_jzunwindow *x = console();
    // The queue's slots keep their text buffers from one lap to the next;
    // a lap before the measure gives each its buffer, as a console that has
    // shown its first 10,000 lines has.
    for (int i = 0; i < k_lines; i++)
        jzunwindow_post(x, nullptr, 0, 7, "a line of a console posted by a worker");
    take_all(x);
    for (auto _ : state) {
        post_alone(x);
        state.PauseTiming();
        take_all(x);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * k_lines);
}
BENCHMARK(BM_PostConsoleOneThread);

__attribute__((noinline)) void deque_alone(std::mutex &lock, std::deque<std::string> &queue)
{
    for (int i = 0; i < k_lines; i++) {
        std::string line = "a line of a console posted by a worker";
        std::lock_guard<std::mutex> guard(lock);
        queue.push_back(std::move(line));
    }
}

void BM_PostMutexDequeOneThread(benchmark::State &state)
{
    std::mutex lock;
    std::deque<std::string> queue;
    for (auto _ : state) {
        deque_alone(lock, queue);
        state.PauseTiming();
        queue.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * k_lines);
}
BENCHMARK(BM_PostMutexDequeOneThread);

// The drain measured (callgrind: --toggle-collect='*drain_lines*').
__attribute__((noinline)) void drain_lines(t_jzunwindow *x)
{
    jzunwindow_qfn(x);
}

void fill(t_jzunwindow *x, int lines)
{
    char text[64];
    for (int i = 0; i < lines; i++) {
        snprintf(text, sizeof text, "line %d of a burst posted at once", i);
        jzunwindow_post(x, nullptr, i % 7 == 0 ? 1 : 0, 7, text);
    }
}

void BM_DrainTenThousandLines(benchmark::State &state)
{
    t_jzunwindow *x = console();
    for (auto _ : state) {
        state.PauseTiming();
        zunviewer_clearall(jzunwindow_viewer(x));
        fill(x, k_lines);
        state.ResumeTiming();
        drain_lines(x);
    }
    state.SetItemsProcessed(state.iterations() * k_lines);
}
BENCHMARK(BM_DrainTenThousandLines)->Unit(benchmark::kMillisecond);

// A console of 10,000 rows and its table, offscreen at the window's size,
// scrolled to its end as the console keeps it.
struct ConsolePage {
    DataViewComponent *table = nullptr;
    juce::Image image{juce::Image::ARGB, k_width, k_height, true};

    ConsolePage()
    {
        t_jzunwindow *x = console();
        t_jdataview *dv = jzunwindow_viewer(x)->z_dv;
        zunviewer_clearall(jzunwindow_viewer(x));
        fill(x, k_lines);
        jzunwindow_qfn(x);
        jdataview_patchervis(dv, nullptr, nullptr);
        auto *v = (t_jdv_view *)linklist_getindex(dv->views, linklist_getsize(dv->views) - 1);
        table = DataViewComponent::fromModelView(v);
        table->setBounds(0, 0, k_width, k_height);
        table->setVisible(true);
        table->updateContent();
        table->getTable()->scrollToEnsureRowIsOnscreen(k_lines - 1);
        paint();
    }
    ~ConsolePage()
    {
        jdataview_patcherinvis(table->getModel(), nullptr);
        delete table;
    }
    void paint()
    {
        juce::Graphics g(image);
        table->paintEntireComponent(g, false);
    }
};

// The painting measured (callgrind: --toggle-collect='*paint_console*').
__attribute__((noinline)) void paint_console(ConsolePage &page)
{
    page.paint();
}

void BM_PaintConsolePage(benchmark::State &state)
{
    ConsolePage page;
    for (auto _ : state)
        paint_console(page);
}
BENCHMARK(BM_PaintConsolePage)->Unit(benchmark::kMillisecond);

// The same rows through the toolkit alone: row colours by parity and kind,
// the two columns' texts in the console's font, the grid line.
class PlainModel : public juce::TableListBoxModel {
public:
    explicit PlainModel(juce::Font f) : font(f) {}
    int getNumRows() override { return k_lines; }
    void paintRowBackground(juce::Graphics &g, int row, int, int, bool) override
    {
        bool error = row % 7 == 0;
        juce::Colour c = error ? juce::Colour::fromFloatRGBA(1.0f, 0.75f, 0.74f, 1.0f)
                               : (row & 1 ? juce::Colour::fromFloatRGBA(0.96f, 0.96f, 0.96f, 1.0f)
                                          : juce::Colours::white);
        if (error && (row & 1))
            c = juce::Colour::fromFloatRGBA(1.0f / 1.07f, 0.75f / 1.07f, 0.74f / 1.07f, 1.0f);
        g.fillAll(c);
    }
    void paintCell(juce::Graphics &g, int row, int column, int width, int height, bool) override
    {
        char text[64];
        if (column == 2)
            snprintf(text, sizeof text, "line %d of a burst posted at once", row);
        else
            text[0] = 0;
        g.setColour(juce::Colours::black);
        g.setFont(font);
        g.drawText(text, juce::Rectangle<int>(4, 0, width - 4, height), juce::Justification::centredLeft, true);
        g.setColour(juce::Colours::black.withAlpha(0.2f));
        g.fillRect(width - 1, 0, 1, height);
    }

private:
    juce::Font font;
};

struct PlainPage {
    PlainModel model;
    juce::TableListBox list;
    juce::Image image{juce::Image::ARGB, k_width, k_height, true};

    explicit PlainPage(const ConsolePage &console)
        : model(console.table->getGlobalFont()), list("plain", &model)
    {
        list.getHeader().addColumn("Object", 1, 50, 35, 500);
        list.getHeader().addColumn("Message", 2, 421, 35, 2000);
        list.setRowHeight(console.table->getTable()->getRowHeight());
        list.setBounds(0, 0, k_width, k_height);
        list.setVisible(true);
        list.updateContent();
        list.scrollToEnsureRowIsOnscreen(k_lines - 1);
        paint();
    }
    void paint()
    {
        juce::Graphics g(image);
        list.paintEntireComponent(g, false);
    }
};

// The painting measured (callgrind: --toggle-collect='*paint_plain*').
__attribute__((noinline)) void paint_plain(PlainPage &page)
{
    page.paint();
}

void BM_PaintPlainTableListBox(benchmark::State &state)
{
    ConsolePage console;
    PlainPage page(console);
    for (auto _ : state)
        paint_plain(page);
}
BENCHMARK(BM_PaintPlainTableListBox)->Unit(benchmark::kMillisecond);

} // namespace
