// Objects: allocation with the header and check word, creation by class
// name through the class's constructor, cloning, and freeing in the kernel's
// fixed order. Every kernel object is made and freed only through here.
#pragma once

#include <type_traits>

#include "core/base/types.h"

struct dictionary;

// The object most recently made by a constructor called through the
// creation object.
ZUN_EXTERN t_object *g_zun_newest;
// Set by the object box just before it makes the object it holds.
ZUN_EXTERN char g_jnewobj_fresh_poundb;

ZUN_EXTERN void *object_alloc(t_class *c);
ZUN_EXTERN void *object_new_typed(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av);
ZUN_EXTERN void *object_new_typed_flags(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av,
                                        long flags);
ZUN_EXTERN void *object_new_menufun(t_symbol *name_space, t_symbol *classname, void *a, void *b, void *c,
                                    void *d);
ZUN_EXTERN struct dictionary *object_dictionaryarg(long ac, t_atom *av);
ZUN_EXTERN t_err object_free(void *x);
ZUN_EXTERN void freeobject(t_object *x);
ZUN_EXTERN void obj_free(t_object *x);
ZUN_EXTERN long within_freeobject(void);
ZUN_EXTERN void freeraw(void *x, t_class *c);
ZUN_EXTERN void object_zero(void *x);
ZUN_EXTERN void *object_clone(t_object *x);
ZUN_EXTERN void *object_clone_generic(t_object *x);
// A new copy of the class's prototype dictionary (empty when it has none),
// marked read-only; the caller frees it.
ZUN_EXTERN struct dictionary *class_cloneprototype(t_class *c);

// A reference to another object: raw calls sent to it reach that object.
ZUN_EXTERN t_object *object_reference_new(t_object *o);
ZUN_EXTERN t_object *object_reference_decorator(t_object *x, t_symbol *s);
ZUN_EXTERN void object_reference_init(void);

// Raw calls pass up to sixteen pointer-sized words.
constexpr int RAW_ARGS_MAX = 16;

// Creation with raw constructor arguments; words holds RAW_ARGS_MAX words.
ZUN_EXTERN void *object_new_imp(t_symbol *name_space, t_symbol *classname, void *const *words);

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
