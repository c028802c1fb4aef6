// What the sketch tests share: a sketch made by name and freed at the end,
// its messages sent as a client sends them, its image read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "atoms.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/gl/sketch_internal.h"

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
