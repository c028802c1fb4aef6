// 10,000 triangles drawn into a sketch by messages (one "glbegin", three
// "glvertex" a triangle, one "glend"), beside the same OpenGL calls made
// directly in the same sketch's context, in one run.
// Instructions of one drawing each (the sketch's making left out):
//   valgrind --tool=callgrind --toggle-collect='*draw_by_messages*' build/bench/sketch_bench --benchmark_filter=Messages --benchmark_min_time=0.001
//   valgrind --tool=callgrind --toggle-collect='*draw_directly*' build/bench/sketch_bench --benchmark_filter=Direct --benchmark_min_time=0.001
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr int k_triangles = 10000;

// The triangles' corners, small ones scattered over the view.
std::vector<float> corners()
{
    std::vector<float> v;
    for (int i = 0; i < k_triangles; i++) {
        float cx = -1.0f + 2.0f * (float)(i % 100) / 100.0f, cy = -1.0f + 2.0f * (float)(i / 100) / 100.0f;
        for (float d : {0.0f, 0.02f, 0.01f})
            v.push_back(cx + d), v.push_back(cy + (d == 0.01f ? 0.02f : 0.0f));
    }
    return v;
}

// A sketch that has drawn once already: the renderer prepares its first
// drawing's code then, which neither road should count.
struct SketchHolder {
    void *x = object_new_typed(gensym("nobox"), gensym("sketch"), 0, nullptr);
    SketchHolder()
    {
        object_method_typed(x, gensym("setcontext"), 0, nullptr, nullptr);
        glBegin(GL_TRIANGLES);
        glVertex3f(0, 0, 0);
        glVertex3f(0.5f, 0, 0);
        glVertex3f(0, 0.5f, 0);
        glEnd();
        glFinish();
    }
    ~SketchHolder() { object_free(x); }
};

__attribute__((noinline)) void draw_by_messages(void *sketch, const std::vector<float> &v)
{
    static t_symbol *glbegin = gensym("glbegin"), *glvertex = gensym("glvertex"), *glend = gensym("glend");
    t_atom triangles, xyz[3];
    atom_setsym(&triangles, gensym("triangles"));
    atom_setfloat(xyz + 2, 0);
    object_method_typed(sketch, glbegin, 1, &triangles, nullptr);
    for (size_t i = 0; i < v.size(); i += 2) {
        atom_setfloat(xyz, v[i]);
        atom_setfloat(xyz + 1, v[i + 1]);
        object_method_typed(sketch, glvertex, 3, xyz, nullptr);
    }
    object_method_typed(sketch, glend, 0, nullptr, nullptr);
}

__attribute__((noinline)) void draw_directly(const std::vector<float> &v)
{
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < v.size(); i += 2)
        glVertex3f(v[i], v[i + 1], 0.0f);
    glEnd();
    glFinish();
}

void Sketch_TrianglesByMessages(benchmark::State &state)
{
    SketchHolder sketch;
    std::vector<float> v = corners();
    for (auto _ : state)
        draw_by_messages(sketch.x, v);
}
BENCHMARK(Sketch_TrianglesByMessages)->Unit(benchmark::kMillisecond);

void Sketch_TrianglesByDirectCalls(benchmark::State &state)
{
    SketchHolder sketch;
    std::vector<float> v = corners();
    object_method_typed(sketch.x, gensym("setcontext"), 0, nullptr, nullptr);
    for (auto _ : state)
        draw_directly(v);
}
BENCHMARK(Sketch_TrianglesByDirectCalls)->Unit(benchmark::kMillisecond);

} // namespace
