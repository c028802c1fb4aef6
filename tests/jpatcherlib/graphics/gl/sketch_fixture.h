// What the sketch tests share: a sketch made by name and freed at the end,
// its messages sent as a client sends them, its image read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "atoms.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/gl/sketch_internal.h"

// The result of a message with a result atom: the floats of its atom array,
// or its one number.
inline std::vector<double> query_object(void *x, const char *name, std::vector<t_atom> args)
{
    t_atom rv;
    atom_setsym(&rv, gensym("none"));
    object_method_typed(x, gensym(name), (long)args.size(), args.data(), &rv);
    std::vector<double> out;
    if (rv.a_type == ATOMTYPE_OBJECT) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms((t_atomarray *)rv.a_w.w_obj, &ac, &av);
        for (long i = 0; i < ac; i++)
            out.push_back(atom_getfloat(av + i));
        object_free(rv.a_w.w_obj);
    } else if (rv.a_type == ATOMTYPE_FLOAT || rv.a_type == ATOMTYPE_LONG) {
        out.push_back(atom_getfloat(&rv));
    }
    return out;
}

// A sketch_image made by name with the arguments and freed at the end.
class SketchImage {
public:
    explicit SketchImage(std::vector<t_atom> args = {})
    {
        x_ = (t_sketch_image *)object_new_typed(gensym("nobox"), gensym("sketch_image"), (long)args.size(),
                                                args.data());
    }
    ~SketchImage()
    {
        if (x_)
            object_free(x_);
    }
    SketchImage(const SketchImage &) = delete;
    SketchImage &operator=(const SketchImage &) = delete;

    t_sketch_image *get() const { return x_; }
    t_sketch_image *operator->() const { return x_; }
    long send(const char *name, std::vector<t_atom> args = {}) const
    {
        return (long)(t_ptr_int)object_method_typed(x_, gensym(name), (long)args.size(), args.data(), nullptr);
    }
    // A message's own result word (a method of any atoms that answers a code).
    long call(const char *name, std::vector<t_atom> args = {}) const
    {
        method fn = object_getmethod(x_, gensym(name));
        return (long)((t_ptr_int(*)(void *, t_symbol *, long, t_atom *))fn)(x_, gensym(name), (long)args.size(),
                                                                         args.data());
    }
    std::vector<double> query(const char *name, std::vector<t_atom> args = {}) const
    {
        return query_object(x_, name, std::move(args));
    }
    t_sketch_native_image *image() const { return x_->image; }
    std::array<int, 4> rgba(long px, long py) const
    {
        unsigned char c[4] = {0, 0, 0, 0};
        sketch_native_image_getpixelchar(image(), px, py, c);
        return {c[0], c[1], c[2], c[3]};
    }

private:
    t_sketch_image *x_ = nullptr;
};

class Sketch {
public:
    explicit Sketch(std::vector<t_atom> args = {})
    {
        x_ = (t_sketch *)object_new_typed(gensym("nobox"), gensym("sketch"), (long)args.size(), args.data());
    }
    ~Sketch()
    {
        if (x_)
            object_free(x_);
    }
    Sketch(const Sketch &) = delete;
    Sketch &operator=(const Sketch &) = delete;

    t_sketch *get() const { return x_; }
    t_sketch *operator->() const { return x_; }
    // Sends a message of any atoms; returns the kernel's code.
    long send(const char *name, std::vector<t_atom> args = {}) const
    {
        return (long)object_method_typed(x_, gensym(name), (long)args.size(), args.data(), nullptr);
    }
    // The atoms of a query's result (an atom array, or one atom), as doubles.
    std::vector<double> query(const char *name, std::vector<t_atom> args = {}) const
    {
        return query_object(x_, name, std::move(args));
    }
    // The finished image.
    t_sketch_native_image *image() const
    {
        return (t_sketch_native_image *)object_method(x_, gensym("getoffscreen"));
    }
    // Offscreen pixel (x, y) as red, green, blue, alpha bytes.
    std::array<int, 4> rgba(long px, long py) const
    {
        unsigned char c[4] = {0, 0, 0, 0};
        sketch_native_image_getpixelchar(image(), px, py, c);
        return {c[0], c[1], c[2], c[3]};
    }

private:
    t_sketch *x_ = nullptr;
};

constexpr std::array<int, 4> k_white{255, 255, 255, 255};
constexpr std::array<int, 4> k_red{255, 0, 0, 255};
