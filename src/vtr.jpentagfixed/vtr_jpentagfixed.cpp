// The video object: its class with the matrix description and attributes,
// and the frame: locks, checks, the output brought to the frame, the
// shared compositor set up for the frame's size, the settings passed in,
// the frame drawn and each overlay's results read back.
#include "vtr.jpentagfixed/vtr_jpentagfixed.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "vtr.jpentagfixed/pentag.h"
#include "vtr.jpentagfixed/pentag_process.h"

// Turns one call from the video extension into one composited frame. vtr_jpentagfixed_matrix_calc
// locks the matrices and reads their descriptions; draw then checks them, brings the output to the
// frame, readies the compositor, passes the object's settings in and copies the results back to
// its records. The compositor, the two schedule flags and g_setup belong to the process, not to
// one object, so settings go in anew with each frame drawn, after compositor_for.
// vtr_jpentagfixed_init must have registered the class before an object is made.
int32_t _overlays_count = 30;
// Starts at 1 so that the first frame sets the compositor up; it falls to 0 only after a set-up
// that succeeded.
unsigned char _schedule_pentag_initialize = 1;
unsigned char _schedule_pentag_reset = 0;
void *_vtr_jpentagfixed_class = nullptr;

namespace {

// Sizes the arrays here, while _overlays_count sets the attribute groups, the compositor's markers
// and the count given to vek_pentag_process_overlay_images. The two must stay equal: a larger
// _overlays_count would have overlay_data read past its 30 entries.
constexpr int k_overlays = 30;   // the overlay inputs this class has (_overlays_count)
constexpr long k_attr_flags = 0x08040000;
constexpr t_ruv_err k_invalid_pointers = 0x494E5650, k_dimensions_differ = 0x4D53444D, k_failed = 0x45524F52;

// What the compositor was last set up for by a frame here.
struct SetUp {
    long width = 0, height = 0, planes = 0;
};
// Keeps its old values when the compositor is closed, so it means something only while pPTG5 is
// set and no set-up is pending; compositor_for tests both first.
SetUp g_setup;

// Positional, in the field order of _vtr_overlay. Tag -1 matches no marker, so a new object draws
// no overlay until a tagid is set.
constexpr _vtr_overlay k_tag_initializer = {-1, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0};

// Index 0 of the input list is the frame and 1 to 30 are the overlays. A null list gives a null
// matrix, which matrix_calc reports as missing.
void *matrix_at(void *list, long index)
{
    return list ? ruv_object_method(list, _ruv_sym_getindex, (void *)(t_ptr_int)index) : nullptr;
}

// The value returned is kept by matrix_calc and handed back through this same call when the frame
// is done.
long lock(void *matrix, long value) { return long((t_ptr_int)ruv_object_method(matrix, _ruv_sym_lock, (void *)(t_ptr_int)value)); }

void info_of(void *matrix, t_ruv_matrix_info *info) { ruv_object_method(matrix, _ruv_sym_getinfo, info); }

unsigned char *data_of(void *matrix)
{
    // Starts null, so a matrix that supplies no address yields null and not a stray pointer.
    char *data = nullptr;
    ruv_object_method(matrix, _ruv_sym_getdata, &data);
    return reinterpret_cast<unsigned char *>(data);
}

void add_attr(void *c, const char *name, t_symbol *type, size_t offset)
{
    // No accessor methods are given, only the field's offset. The code here gets no call when a
    // setting changes; draw reads the fields at the next frame.
    ruv_class_addattr(c, ruv_object_new(_ruv_sym_ruv_attr_offset, name, type, k_attr_flags, (method) nullptr,
                                        (method) nullptr, long(offset)));
}

void add_attributes(void *c)
{
    struct Global {
        const char *name;
        size_t offset;
    };
    const Global globals[] = {
        {"autoclear", offsetof(t_vtr_jpentagfixed, autoclear)},
        {"livevideo", offsetof(t_vtr_jpentagfixed, livevideo)},
        {"use_alphablending", offsetof(t_vtr_jpentagfixed, use_alphablending)},
        {"suppress_antialiasing", offsetof(t_vtr_jpentagfixed, suppress_antialiasing)},
        {"chroma_r", offsetof(t_vtr_jpentagfixed, chroma_r)},
        {"chroma_g", offsetof(t_vtr_jpentagfixed, chroma_g)},
        {"chroma_b", offsetof(t_vtr_jpentagfixed, chroma_b)},
        {"chroma_a", offsetof(t_vtr_jpentagfixed, chroma_a)},
        {"correct_aspect_ratio", offsetof(t_vtr_jpentagfixed, correct_aspect_ratio)},
        {"overlays", offsetof(t_vtr_jpentagfixed, overlays)},
    };
    for (const Global &g : globals)
        add_attr(c, g.name, _ruv_sym_long, g.offset);
    struct Field {
        const char *format;
        size_t offset;
        // Must agree with the field's type in _vtr_overlay: t_atom_long when true, float when
        // false. A wrong flag would have the attribute read and write the field as the wrong type.
        bool is_long;
    };
    const Field fields[] = {
        {"tagid%d", offsetof(_vtr_overlay, tagid), true},       {"xscaling%d", offsetof(_vtr_overlay, xscaling), false},
        {"yscaling%d", offsetof(_vtr_overlay, yscaling), false}, {"height%d", offsetof(_vtr_overlay, height), false},
        {"xoffset%d", offsetof(_vtr_overlay, xoffset), false},   {"yoffset%d", offsetof(_vtr_overlay, yoffset), false},
        {"xcentre%d", offsetof(_vtr_overlay, xcentre), false},   {"ycentre%d", offsetof(_vtr_overlay, ycentre), false},
        {"area%d", offsetof(_vtr_overlay, area), false},         {"is_found%d", offsetof(_vtr_overlay, is_found), true},
    };
    for (int n = 1; n <= _overlays_count; ++n)
        for (const Field &f : fields) {
            char name[32];
            snprintf(name, sizeof name, f.format, n);
            // Names count from 1 and records from 0: xoffset3 lies in overlay[2], two records past
            // the start of the array.
            const size_t offset = offsetof(t_vtr_jpentagfixed, overlay) + size_t(n - 1) * sizeof(_vtr_overlay) + f.offset;
            add_attr(c, name, f.is_long ? _ruv_sym_long : _ruv_sym_float32, offset);
        }
}

void *make_description()
{
    // 31 inputs and one output. Inputs count from 1 here but from 0 in the lists matrix_calc
    // receives, so overlay 5 is input 6 here, list index 5 there and f.overlay[4].
    void *mop = ruv_object_new(_ruv_sym_ruv_mop, long(k_overlays + 1), 1L);
    if (!mop)
        return nullptr;
    ruv_mop_single_type(mop, _ruv_sym_char);
    ruv_mop_single_planecount(mop, 4);
    for (long n = 1; n <= k_overlays + 1; ++n)
        ruv_mop_input_nolink(mop, n);
    ruv_mop_output_nolink(mop, 1);
    // Overlays of another type or plane count arrive as four char planes; the frame keeps the
    // extension's own procedure.
    for (long n = 2; n <= k_overlays + 1; ++n)
        ruv_object_method(ruv_object_method(mop, _ruv_sym_getinput, (void *)(t_ptr_int)n), _ruv_sym_ioproc,
                          reinterpret_cast<void *>(ruv_mop_ioproc_copy_adapt));
    return mop;
}

// The frame's matrices of this call, locked.
struct Frame {
    void *in = nullptr, *out = nullptr;
    // Entries start null, so the unlocking loop can pass over overlays that were missing.
    void *overlay[k_overlays] = {};
    t_ruv_matrix_info in_info{}, out_info{}, overlay_info[k_overlays]{};
};

bool four_char_planes(const t_ruv_matrix_info &info) { return info.type == _ruv_sym_char && info.planecount == 4; }

// Sets the shared compositor up for the frame when it must be; false after an error.
bool compositor_for(const Frame &f)
{
    // Two objects whose frames differ in size, say 640 x 480 and 1280 x 720, share one compositor;
    // if their frames alternate, each one causes a close and a new set-up.
    const long width = f.in_info.dim[0], height = f.in_info.dim[1], planes = f.in_info.planecount;
    // Another instance's frames may be of another size: the compositor only runs on frames of
    // the size it was set up for.
    if (!_schedule_pentag_initialize &&
        (!pPTG5 || g_setup.width != width || g_setup.height != height || g_setup.planes != planes))
        _schedule_pentag_reset = 1;
    if (_schedule_pentag_reset) {
        vek_pentag_close();
        _schedule_pentag_reset = 0;
        // A reset continues into the set-up below within the same frame, so the frame that asked
        // for it is still drawn.
        _schedule_pentag_initialize = 1;
        post("vtr.jpentag30: PTG-5 reset.");
    }
    if (!_schedule_pentag_initialize)
        return true;
    int count = 0;
    if (vek_pentag_init(int(width), int(height), int(planes), _overlays_count) != 0) {
        error("vtr.jpentag30: PTG-5 initialization failed.");
        return false;
    }
    vek_pentag_get_image_count(&count);
    // draw addresses markers 0 to 29 by index, so a compositor holding another number is closed
    // again and the frame fails.
    if (count != _overlays_count) {
        error("vtr.jpentag30: n==_overlays_count");
        vek_pentag_close();
        return false;
    }
    // Reached only when both checks passed. After a failure the flag stays 1 and the next frame
    // that gets this far tries again.
    _schedule_pentag_initialize = 0;
    g_setup = {width, height, planes};
    post("vtr.jpentag30: PTG-5 initialized.");
    return true;
}

void sync_switches(const t_vtr_jpentagfixed *x)
{
    // The compositor keeps 0 or 1: any other value differs again at the next frame.
    if (vek_pentag_get_alphablending() != x->use_alphablending) {
        vek_pentag_use_alphablending(x->use_alphablending);
        post(x->use_alphablending ? "vtr.jpentag30: Alphablending enabled." : "vtr.jpentag30: Alphablending disabled.");
    }
    // The attribute suppresses while the compositor's switch enables, hence the inversion. The
    // result is exactly 0 or 1, so the message appears only on a real change.
    const int wanted = x->suppress_antialiasing == 0;
    if (vek_pentag_get_antialiasing() != wanted) {
        vek_pentag_use_antialiasing(wanted);
        post(wanted ? "vtr.jpentag30: Antialiasing enabled." : "vtr.jpentag30: Antialiasing disabled.");
    }
}

t_ruv_err draw(t_vtr_jpentagfixed *x, Frame &f)
{
    // Comes before vtr_jpentagfixed_detect_matrix_change so that a mismatch is refused while the
    // output is still untouched.
    for (int i = 0; i < k_overlays; ++i)
        if (f.overlay_info[i].dimcount != f.in_info.dimcount) {
            error("vtr.jpentag30: the dimensions of the input matrices are not the same.");
            return k_dimensions_differ;
        }
    if (vtr_jpentagfixed_detect_matrix_change(x, &f.in_info, f.in, f.overlay_info, f.overlay, &f.out_info, f.out))
        return k_failed;
    // The compositor reads and writes four bytes a pixel: other matrices would be read past their end.
    bool fits = four_char_planes(f.in_info) && four_char_planes(f.out_info);
    // Needed although the overlay types were compared earlier: that comparison is skipped on a
    // frame that changed the output, and it does not look at planes.
    for (const t_ruv_matrix_info &info : f.overlay_info)
        fits = fits && four_char_planes(info);
    if (!fits) {
        error("vtr.jpentag30: the matrices must be char with 4 planes.");
        return k_failed;
    }
    if (!compositor_for(f))
        return k_failed;
    // Addresses are taken only after the output has been given its final description, so they
    // belong to the size about to be drawn.
    const unsigned char *in_data = data_of(f.in);
    unsigned char *out_data = data_of(f.out);
    const unsigned char *overlay_data[k_overlays];
    for (int i = 0; i < k_overlays; ++i)
        overlay_data[i] = data_of(f.overlay[i]);
    sync_switches(x);
    // Another object may have drawn last and left its own values in the compositor, so every
    // marker's settings are written again, along with the overlay's present size.
    for (int i = 0; i < k_overlays; ++i) {
        const _vtr_overlay &o = x->overlay[i];
        vek_pentag_set_marker_id(i, o.tagid);
        vek_pentag_set_overlay_image_parameters(i, o.height, o.xscaling, o.yscaling, o.xoffset, o.yoffset,
                                                int(f.overlay_info[i].dim[0]), int(f.overlay_info[i].dim[1]),
                                                int(f.overlay_info[i].planecount));
    }
    // Negative colour components would break the compositor's precondition.
    vek_pentag_set_chromakey_color(std::max<int>(x->chroma_r, 0), std::max<int>(x->chroma_g, 0),
                                   std::max<int>(x->chroma_b, 0), x->chroma_a);
    vek_pentag_set_correct_aspect_ratio(x->correct_aspect_ratio);
    // Only the lowest byte of livevideo counts: 1 starts from the frame, while 256 becomes 0 and
    // starts from the chroma colour.
    vek_pentag_process_overlay_images(out_data, in_data, overlay_data, _overlays_count, char(x->livevideo & 0xFF));
    // Reached only by frames that passed every check; after an error the attributes still show the
    // results of an earlier frame.
    for (int i = 0; i < k_overlays; ++i) {
        int found = 0, xcentre = 0, ycentre = 0, area = 0;
        vek_pentag_get_marker_status(i, &found, &xcentre, &ycentre, &area);
        _vtr_overlay &o = x->overlay[i];
        o.is_found = found;
        o.xcentre = float(xcentre);
        o.ycentre = float(ycentre);
        o.area = float(area);
    }
    return 0;
}

} // namespace

t_ruv_err vtr_jpentagfixed_init(void)
{
    post("vtr.jpentag30: initializing.");
    // The box looks the class up under this name and creates its video object by it, so the
    // spelling must match there.
    void *c = ruv_class_new("vtr_jpentag30", reinterpret_cast<method>(vtr_jpentagfixed_new),
                            reinterpret_cast<method>(vtr_jpentagfixed_free), long(sizeof(t_vtr_jpentagfixed)), 0);
    _vtr_jpentagfixed_class = c;
    // Description, method and attributes are all attached before the class is registered.
    ruv_class_addadornment(c, make_description());
    ruv_class_addmethod(c, reinterpret_cast<method>(vtr_jpentagfixed_matrix_calc), "matrix_calc", ATOMTYPE_CANT, 0);
    add_attributes(c);
    ruv_class_register(c);
    post("vtr.jpentag30: initialized.");
    return 0;
}

t_vtr_jpentagfixed *vtr_jpentagfixed_new(void)
{
    post("vtr.jpentag30: new object.");
    auto *x = static_cast<t_vtr_jpentagfixed *>(ruv_object_alloc(_vtr_jpentagfixed_class));
    if (!x)
        return nullptr;
    x->autoclear = 1;
    x->livevideo = 1;
    x->use_alphablending = 1;
    x->suppress_antialiasing = 0;
    x->chroma_r = x->chroma_g = x->chroma_b = 0;
    x->chroma_a = 255;
    x->correct_aspect_ratio = 0;
    x->overlays = 0;
    // Fills all 128 records, though only the first 30 have attributes and are read by draw.
    std::fill(std::begin(x->overlay), std::end(x->overlay), k_tag_initializer);
    return x;
}

void vtr_jpentagfixed_free(t_vtr_jpentagfixed *)
{
    // The compositor is every instance's: the next frame of any of them sets it up again.
    vek_pentag_close();
    // Makes the next frame go through the set-up even if its size equals the one in g_setup.
    _schedule_pentag_reset = 1;
}

t_ruv_err vtr_jpentagfixed_matrix_calc(t_vtr_jpentagfixed *x, void *inputs, void *outputs)
{
    Frame f;
    // Hold what each lock call returned, to be given back at the end.
    long in_lock = 0, out_lock = 0, overlay_lock[k_overlays] = {};
    f.in = matrix_at(inputs, 0);
    f.out = matrix_at(outputs, 0);
    if (f.in)
        in_lock = lock(f.in, 1);
    if (f.out)
        out_lock = lock(f.out, 1);
    bool missing = false;
    for (int n = 1; n <= k_overlays; ++n) {
        f.overlay[n - 1] = matrix_at(inputs, n);
        // Any overlay present is locked even after one was found missing; the frame is refused
        // only once the loop is over.
        if (f.overlay[n - 1])
            overlay_lock[n - 1] = lock(f.overlay[n - 1], n);
        else
            missing = true;
    }
    // Stands as the result unless draw runs and replaces it.
    t_ruv_err result = k_invalid_pointers;
    if (!x || !f.in || !f.out || missing) {
        error("vtr.jpentag30: invalid matrix pointers in matrix_calc() operation.");
    } else {
        info_of(f.in, &f.in_info);
        for (int i = 0; i < k_overlays; ++i)
            info_of(f.overlay[i], &f.overlay_info[i]);
        info_of(f.out, &f.out_info);
        result = draw(x, f);
    }
    // Errors from draw come back as a value, so this release runs on every path, in the reverse of
    // the locking order and only for matrices that were there.
    for (int n = k_overlays; n >= 1; --n)
        if (f.overlay[n - 1])
            lock(f.overlay[n - 1], overlay_lock[n - 1]);
    if (f.out)
        lock(f.out, out_lock);
    if (f.in)
        lock(f.in, in_lock);
    return result;
}

long vtr_jpentagfixed_detect_matrix_change(t_vtr_jpentagfixed *x, const t_ruv_matrix_info *in_info, void *,
                                           const t_ruv_matrix_info *overlay_info, void *const *,
                                           t_ruv_matrix_info *out_info, void *out_matrix)
{
    t_ruv_matrix_info current;
    info_of(out_matrix, &current);
    // Starting from the output's own description keeps whatever is not overwritten below as the
    // output had it.
    t_ruv_matrix_info wanted = current;
    wanted.planecount = in_info->planecount;
    wanted.dimcount = in_info->dimcount;
    wanted.type = in_info->type;
    std::copy(std::begin(in_info->dim), std::end(in_info->dim), std::begin(wanted.dim));
    // A null return from the setinfo call counts as success; anything else ends the frame.
    auto apply = [&] {
        if (ruv_object_method(out_matrix, _ruv_sym_setinfo, &wanted) == nullptr)
            return true;
        error("vtr.jpentag30: fatal error.");
        return false;
    };
    // Tested first, and wanted already holds the frame's size too, so one call applies both. No
    // reset is scheduled here; compositor_for notices the new planes or size itself.
    if (wanted.planecount != current.planecount) {
        error("vtr.jpentag30: output planecount changed.");
        if (!apply())
            return 1;
    } else if (wanted.dimcount != current.dimcount) {
        // A different number of dimensions, with equal planes, is refused and not applied: a
        // two-dimensional output does not follow a three-dimensional frame.
        error("vtr.jpentag30: output dimcount changed.");
        error("vtr.jpentag30: fatal error.");
        return 1;
    } else if (!std::equal(wanted.dim, wanted.dim + wanted.dimcount, current.dim)) {
        error("vtr.jpentag30: output image dimensions changed.");
        if (!apply())
            return 1;
        _schedule_pentag_reset = 1;
    } else {
        for (int n = 1; n <= k_overlays; ++n)
            if (overlay_info[n - 1].type != in_info->type) {
                error("vtr.jpentag30: input matrix type differs from overlay matrix type. See console for info.");
                printf("vtr.jpentag30: input matrix type differs from overlay matrix type on inlet %d. \n", n);
                fflush(stdout);
                error("vtr.jpentag30: fatal error.");
                return 1;
            }
    }
    // Happens before draw's plane check and the set-up, so a frame refused there may already have
    // cleared the output.
    if (x->autoclear)
        ruv_object_method(out_matrix, _ruv_sym_clear);
    // Read again because the description may have changed above; draw checks this one.
    info_of(out_matrix, out_info);
    return 0;
}

void vtr_jpentagfixed_clear_conv(t_matrix_conv_info *conv)
{
    if (!conv)
        return;
    // Each row is RUV_MATRIX_MAX_DIMCOUNT long and is zeroed whole, whatever number of dimensions
    // is in use; the record's other contents stay as they were.
    for (long *row : {conv->srcdimstart, conv->srcdimend, conv->dstdimstart, conv->dstdimend})
        std::fill(row, row + RUV_MATRIX_MAX_DIMCOUNT, 0L);
}
