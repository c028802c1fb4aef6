// Objects: allocation with the header and check word, creation by class
// name through the class's constructor, cloning, and freeing in the kernel's
// fixed order. Every kernel object is made and freed only through here.
// Objects may be made and freed on any thread (freeing holds the global
// timer region); box objects are made on the main thread.
#pragma once

#ifdef __cplusplus
#include <type_traits>
#endif

#include "core/kernel/base/types.h"

struct dictionary;

// The object most recently made by a constructor called through the
// creation object.
ZUN_EXTERN t_object *g_zun_newest;
// Set by the object box just before it makes the object it holds.
ZUN_EXTERN char g_jnewobj_fresh_poundb;

// ---- Making objects. Each new object belongs to the caller, who frees it
// with object_free.
// A new instance of the class: header and check word set, the rest zeroed
// (unless the class says not to), with its extension when the class has one.
// Null for a null class or when memory runs out.
ZUN_EXTERN void *object_alloc(t_class *c);
// Finds the class (loading it on demand) and calls its constructor with the
// atoms, checked against its argument types; null when the class or its
// constructor is missing or the constructor gives none.
ZUN_EXTERN void *object_new_typed(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av);
// The same; flags bit 0 hands every plain argument to a dictionary class's
// "stdargs" method.
ZUN_EXTERN void *object_new_typed_flags(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av,
                                        long flags);
// Calls the class's menu constructor with the four words; null when it has none.
ZUN_EXTERN void *object_new_menufun(t_symbol *name_space, t_symbol *classname, void *a, void *b, void *c,
                                    void *d);
// The dictionary when the first atom is a dictionary object, else null (borrowed).
ZUN_EXTERN struct dictionary *object_dictionaryarg(long ac, t_atom *av);

// ---- Freeing.
// Frees the object (see freeobject): 0, or -2 for null or a non-object.
ZUN_EXTERN t_err object_free(void *x);
// Releases a reference; when none is left, unregisters the object, runs its
// class's free method, frees its extension, cancels its clocks and queued
// calls, detaches it from what it was attached to, frees its outlets and
// inlets and its memory. A dead object is refused with a post.
ZUN_EXTERN void freeobject(t_object *x);
ZUN_EXTERN void obj_free(t_object *x);
// The number of freeobject calls now inside their critical span.
ZUN_EXTERN long within_freeobject(void);
// Runs the class's free method on the memory and frees it, without checks.
ZUN_EXTERN void freeraw(void *x, t_class *c);
// Kept for plug-ins: does nothing.
ZUN_EXTERN void object_zero(void *x);

// ---- Cloning.
// Sends the object "object_clone"; the new copy, or null.
ZUN_EXTERN void *object_clone(t_object *x);
// The kernel classes' "object_clone": a byte copy with its own header,
// extension and no inlets or outlets; refused (null, with an error) for a
// class with a free method, whose copy would share what it owns.
ZUN_EXTERN void *object_clone_generic(t_object *x);
// A new copy of the class's prototype dictionary (empty when it has none),
// marked read-only; the caller frees it.
ZUN_EXTERN struct dictionary *class_cloneprototype(t_class *c);

// ---- A reference to another object: raw calls sent to it reach that object.
// A new reference to o (o is not retained); freed with object_free.
ZUN_EXTERN t_object *object_reference_new(t_object *o);
// The referenced object (the reference's "decorator" method).
ZUN_EXTERN t_object *object_reference_decorator(t_object *x, t_symbol *s);
// Makes the reference class in "nobox"; later calls do nothing.
ZUN_EXTERN void object_reference_init(void);

// ---- Raw calls pass up to sixteen pointer-sized words, unchanged, through
// one fixed prototype: integers and pointers only; floating-point values
// never travel as raw words (send them as typed messages).
ZUN_CONSTANT(int, RAW_ARGS_MAX, 16);

// The sixteen words of an array as separate arguments.
#define ZUN_RAW_SPREAD(w) \
    w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14], w[15]

// Creation with raw constructor arguments; words holds RAW_ARGS_MAX words.
// Finds the class (loading it on demand) and returns its constructor's
// result, or null when the class or its constructor is missing.
#ifndef ZUN_PLUGIN
ZUN_EXTERN void *object_new_imp(t_symbol *name_space, t_symbol *classname, void *const *words);
#else
// A plug-in reaches it through the API's C entry object_new, which takes
// the sixteen words as variadic arguments.
ZUN_EXTERN void *zun_object_new_words(t_symbol *name_space, t_symbol *classname, ...) __asm__("object_new");
static inline void *object_new_imp(t_symbol *name_space, t_symbol *classname, void *const *words)
{
    return zun_object_new_words(name_space, classname, ZUN_RAW_SPREAD(words));
}
#endif

#ifdef __cplusplus
// A raw argument as the pointer-sized word it travels as. Floating-point
// values never travel as raw words.
template <typename T> inline void *raw_word(T v)
{
    static_assert(!std::is_floating_point_v<T>, "floats cannot be passed as raw words");
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
        return (void *)v;
    else
        return (void *)(t_ptr_int)v;
}

// object_new (name space, class name, up to sixteen raw arguments).
template <typename... A> inline void *object_new(t_symbol *name_space, t_symbol *classname, A... args)
{
    static_assert(sizeof...(A) <= RAW_ARGS_MAX, "at most sixteen raw arguments");
    void *words[RAW_ARGS_MAX] = {raw_word(args)...};
    return object_new_imp(name_space, classname, words);
}
#else
// The C forms of the raw calls. ZUN_RAW_CALL(fn, a, b, raw...) calls
// fn(a, b, words) with the raw arguments as a compound literal of
// RAW_ARGS_MAX words, the unused ones null, each argument read once. As in
// C++, a floating-point argument or more than sixteen stop the compile.
#define ZUN_RAW_REFUSE(cond, text) (void)sizeof(struct { _Static_assert(!(cond), text); char ok; })
#define ZUN_RAW_IS_FLOAT(v) _Generic((v), float: 1, double: 1, long double: 1, default: 0)
#define ZUN_RAW_WORD(v) \
    (ZUN_RAW_REFUSE(ZUN_RAW_IS_FLOAT(v), "floats cannot be passed as raw words"), (void *)(t_ptr_int)(v))
#define ZUN_RAW_CALL(fn, ...) fn(ZUN_RAW_CAT(ZUN_RAW_ARGS, ZUN_RAW_COUNT(__VA_ARGS__))(__VA_ARGS__))
#define ZUN_RAW_CAT(a, b) ZUN_RAW_CAT_(a, b)
#define ZUN_RAW_CAT_(a, b) a##b
// The number of arguments, the two fixed ones included; TOO_MANY for 19 to 26.
#define ZUN_RAW_COUNT(...)                                                                              \
    ZUN_RAW_COUNT_(__VA_ARGS__, TOO_MANY, TOO_MANY, TOO_MANY, TOO_MANY, TOO_MANY, TOO_MANY, TOO_MANY, \
                   TOO_MANY, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define ZUN_RAW_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, \
                       a20, a21, a22, a23, a24, a25, a26, n, ...)                                          \
    n
#define ZUN_RAW_ARRAY(...) ((void *const[RAW_ARGS_MAX]){__VA_ARGS__})
#define ZUN_RAW_ARGSTOO_MANY(...) 0, 0, (ZUN_RAW_REFUSE(1, "at most sixteen raw arguments"), (void *const *)0)
#define ZUN_RAW_ARGS2(a, b) a, b, ZUN_RAW_ARRAY(0)
#define ZUN_RAW_ARGS3(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W1(__VA_ARGS__))
#define ZUN_RAW_ARGS4(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W2(__VA_ARGS__))
#define ZUN_RAW_ARGS5(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W3(__VA_ARGS__))
#define ZUN_RAW_ARGS6(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W4(__VA_ARGS__))
#define ZUN_RAW_ARGS7(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W5(__VA_ARGS__))
#define ZUN_RAW_ARGS8(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W6(__VA_ARGS__))
#define ZUN_RAW_ARGS9(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W7(__VA_ARGS__))
#define ZUN_RAW_ARGS10(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W8(__VA_ARGS__))
#define ZUN_RAW_ARGS11(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W9(__VA_ARGS__))
#define ZUN_RAW_ARGS12(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W10(__VA_ARGS__))
#define ZUN_RAW_ARGS13(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W11(__VA_ARGS__))
#define ZUN_RAW_ARGS14(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W12(__VA_ARGS__))
#define ZUN_RAW_ARGS15(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W13(__VA_ARGS__))
#define ZUN_RAW_ARGS16(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W14(__VA_ARGS__))
#define ZUN_RAW_ARGS17(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W15(__VA_ARGS__))
#define ZUN_RAW_ARGS18(a, b, ...) a, b, ZUN_RAW_ARRAY(ZUN_RAW_W16(__VA_ARGS__))
#define ZUN_RAW_W1(v) ZUN_RAW_WORD(v)
#define ZUN_RAW_W2(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W1(__VA_ARGS__)
#define ZUN_RAW_W3(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W2(__VA_ARGS__)
#define ZUN_RAW_W4(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W3(__VA_ARGS__)
#define ZUN_RAW_W5(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W4(__VA_ARGS__)
#define ZUN_RAW_W6(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W5(__VA_ARGS__)
#define ZUN_RAW_W7(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W6(__VA_ARGS__)
#define ZUN_RAW_W8(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W7(__VA_ARGS__)
#define ZUN_RAW_W9(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W8(__VA_ARGS__)
#define ZUN_RAW_W10(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W9(__VA_ARGS__)
#define ZUN_RAW_W11(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W10(__VA_ARGS__)
#define ZUN_RAW_W12(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W11(__VA_ARGS__)
#define ZUN_RAW_W13(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W12(__VA_ARGS__)
#define ZUN_RAW_W14(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W13(__VA_ARGS__)
#define ZUN_RAW_W15(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W14(__VA_ARGS__)
#define ZUN_RAW_W16(v, ...) ZUN_RAW_WORD(v), ZUN_RAW_W15(__VA_ARGS__)

// object_new (name space, class name, up to sixteen raw arguments).
#define object_new(...) ZUN_RAW_CALL(object_new_imp, __VA_ARGS__)
#endif
