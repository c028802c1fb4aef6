// What the video object's and the box's tests share: the bundle loaded
// from the program's externals folder, video objects made through the
// video extension's stand-in and read through their attributes, and one
// frame's matrices (the frame, 30 overlays, the output) from frames drawn
// with the marker library's own marker images.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../ruvola/ruvola_fixture.h"
#include "marker_frames.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

namespace video_testing {

using namespace ruvola_testing;
using marker_frames::Frame;
using marker_frames::Pixel;

constexpr int k_overlays = 30;
constexpr t_ruv_err k_invp = 0x494E5650, k_msdm = 0x4D53444D, k_eror = 0x45524F52;

inline t_symbol *video_class() { return gensym("vtr_jpentag30"); }

// The bound runtime with the bundle loaded (a box made once, then freed).
class Bundle : public BoundRuntime {
protected:
    void SetUp() override
    {
        BoundRuntime::SetUp();
        if (!ruv_class_findbyname(video_class()))
            Patcher loading(patcher_json({newobj_json("obj-1", "vtr.jpentag30")}));
        ASSERT_NE(ruv_class_findbyname(video_class()), nullptr) << "the bundle vtr.jpentag30 was not loaded";
    }
};

// A video object, freed with its holder.
class Video {
public:
    Video() : m_x(static_cast<t_object *>(ruv_object_new(video_class()))) {}
    ~Video() { ruv_object_free(m_x); }
    Video(const Video &) = delete;
    Video &operator=(const Video &) = delete;
    t_object *get() const { return m_x; }
    t_atom_long get_long(const std::string &name) const { return object_attr_getlong(m_x, gensym(name.c_str())); }
    float get_float(const std::string &name) const { return object_attr_getfloat(m_x, gensym(name.c_str())); }
    void set(const std::string &name, t_atom_long v) const { object_attr_setlong(m_x, gensym(name.c_str()), v); }
    void set(const std::string &name, float v) const { object_attr_setfloat(m_x, gensym(name.c_str()), v); }
    // Frees the object now.
    void free()
    {
        ruv_object_free(m_x);
        m_x = nullptr;
    }

private:
    t_object *m_x;
};

// Copies a drawn frame into a char matrix of 4 planes of its size.
inline void load(const Matrix &m, const Frame &f)
{
    t_ruv_matrix_info info = m.info();
    info.dimcount = 2;
    info.dim[0] = f.width;
    info.dim[1] = f.height;
    ruv_object_method(m, _ruv_sym_setinfo, &info);
    m.fill(f.pixels);
}

inline Pixel pixel_of(const Matrix &m, int x, int y)
{
    const unsigned char *p = m.data() + (size_t(y) * size_t(m.info().dim[0]) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// One frame's matrices: the frame, 30 overlays (1 x 1 unless loaded) and the output.
struct Matrices {
    Matrix frame{{1, 1}}, out{{1, 1}};
    std::vector<std::unique_ptr<Matrix>> overlays;
    Matrices()
    {
        for (int n = 0; n < k_overlays; ++n)
            overlays.push_back(std::make_unique<Matrix>(std::vector<long>{1, 1}));
    }
    // Runs matrix_calc with the frame and the first `inputs` - 1 overlays.
    t_ruv_err run(const Video &v, int inputs = k_overlays + 1) const
    {
        std::vector<void *> in{frame.get()};
        for (int n = 0; n + 1 < inputs; ++n)
            in.push_back(overlays[size_t(n)]->get());
        List in_list(in), out_list({out.get()});
        return t_ruv_err(t_ptr_int(ruv_object_method(v.get(), _ruv_sym_matrix_calc, (void *)in_list, (void *)out_list)));
    }
};

// A frame with markers 3 and 7, each 70 pixels wide, at (20, 40) and (110, 40), or shifted.
inline Frame two_markers(int w = 200, int h = 160, int dx = 0, int dy = 0)
{
    Frame f(w, h);
    marker_frames::draw_marker(f, 3, marker_frames::square(20 + dx, 40 + dy, 70));
    marker_frames::draw_marker(f, 7, marker_frames::square(110 + dx, 40 + dy, 70));
    return f;
}

} // namespace video_testing
