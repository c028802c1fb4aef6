// The video extension's classes and objects, as this project's stand-in
// for the extension's API offers them to video plug-ins: classes made,
// filled with raw methods, attributes and an adornment, and registered by
// name; objects made by class name and sent raw messages; named
// registration of objects (how matrices pass between boxes); the ready-made
// message and type symbols; and the error report of a failed frame. The
// stand-in's objects are the runtime's objects, in the name space
// "ruvola": it reaches the runtime only through the plug-in API. Every call
// is for the thread that runs the plug-in's frames (the main thread in this
// runtime); none locks.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/objects/object.h"

#ifdef __cplusplus
extern "C" {
#endif

// The result of a frame and of the calls that can fail: 0, or a four-character code with its
// first character in the highest byte (0x494E5650 is "INVP").
typedef long t_ruv_err;

// The header of every video object: the runtime's object header.
typedef t_object t_ruv_object;

// The ready-made symbols, set by ruv_init (which every call below makes first).
// Messages of matrices, lists and matrix-operator descriptions.
ZUN_EXTERN t_symbol *_ruv_sym_getinput, *_ruv_sym_getoutput, *_ruv_sym_ioproc, *_ruv_sym_getindex, *_ruv_sym_lock,
    *_ruv_sym_getinfo, *_ruv_sym_setinfo, *_ruv_sym_getdata, *_ruv_sym_clear, *_ruv_sym_frommatrix,
    *_ruv_sym_getinputlist, *_ruv_sym_getoutputlist, *_ruv_sym_matrix_calc;
// Element types of matrices and of attributes.
ZUN_EXTERN t_symbol *_ruv_sym_char, *_ruv_sym_long, *_ruv_sym_float32, *_ruv_sym_float64;
// The stand-in's own classes: ruv_object_new of these makes a description, an attribute, a matrix.
ZUN_EXTERN t_symbol *_ruv_sym_ruv_mop, *_ruv_sym_ruv_attr_offset, *_ruv_sym_ruv_matrix;

// Sets the symbols and makes the stand-in's classes; later calls do nothing. Needs the runtime.
ZUN_EXTERN void ruv_init(void);

// ---- Classes.
// A new class named name whose objects are size bytes (the header first), made by mnew and
// freed by mfree (either may be null); type is 0 for a constructor without arguments or
// ATOMTYPE_CANT for raw ones, then 0. Null when it cannot be made.
ZUN_EXTERN void *ruv_class_new(const char *name, method mnew, method mfree, long size, short type, ...);
// Adds method m under name; type ATOMTYPE_CANT (raw words, the usual) or ATOMTYPE_GIMME, then 0.
ZUN_EXTERN t_ruv_err ruv_class_addmethod(void *c, method m, const char *name, short type, ...);
// Adds an attribute made by ruv_object_new of _ruv_sym_ruv_attr_offset; the class keeps it.
ZUN_EXTERN t_ruv_err ruv_class_addattr(void *c, void *attr);
// Keeps an object (a matrix-operator description) with the class, found by its class name.
ZUN_EXTERN t_ruv_err ruv_class_addadornment(void *c, void *o);
// The adornment of that class name kept with the class, or null.
ZUN_EXTERN void *ruv_class_adornment_get(void *c, t_symbol *classname);
// Files the class under its name; 0, or non-zero when the name is taken.
ZUN_EXTERN t_ruv_err ruv_class_register(void *c);
// The registered class of that name, or null.
ZUN_EXTERN void *ruv_class_findbyname(t_symbol *name);

// ---- Objects. The raw calls pass their arguments as RAW_ARGS_MAX pointer-sized words (longs
// or pointers, never floats), as the runtime's own raw calls do: ruv_object_new (class name,
// arguments...) and ruv_object_method (object, message, arguments...) below make the words.
// A new object of the class named classname (reserved is null), with its constructor's
// arguments: for _ruv_sym_ruv_mop the numbers of inputs and outputs (two longs); for
// _ruv_sym_ruv_matrix a pointer to its t_ruv_matrix_info, or null for one 1 x 1 char pixel of
// 4 planes; for _ruv_sym_ruv_attr_offset the attribute's name (text), type symbol, flags word
// (a long, kept but not interpreted), getter and setter (null for the plain ones) and the
// field's byte offset in the object (a long); for a registered class, the raw words its
// constructor takes. Null when it cannot be made.
ZUN_EXTERN void *ruv_object_new_imp(void *reserved, t_symbol *classname, void *const *words);
// A zeroed object of the class with its header filled: what a constructor calls; null on failure.
ZUN_EXTERN void *ruv_object_alloc(void *c);
// Frees the object: its class's free method runs first.
ZUN_EXTERN void ruv_object_free(void *x);
// Sends the message with the words and returns the method's result; null when the object has
// no such method.
ZUN_EXTERN void *ruv_object_method_imp(void *x, t_symbol *s, void *const *words);
// The flags word an attribute was made with.
ZUN_EXTERN long ruv_attr_getflags(void *attr);

// ---- Names.
// Registers the object under name (a unique name when null); the name, or null.
ZUN_EXTERN t_symbol *ruv_object_register(void *x, t_symbol *name);
// The object registered under name, or null.
ZUN_EXTERN void *ruv_object_findregistered(t_symbol *name);
// Removes the object's registration; 0, or non-zero when it had none.
ZUN_EXTERN t_ruv_err ruv_object_unregister(void *x);

// Reports a failed frame of the box x to the user: an error line with the code and its four
// characters.
ZUN_EXTERN void ruv_error_code(void *x, t_ruv_err code);

#ifdef __cplusplus
}

// ruv_object_new (class name, up to sixteen raw arguments).
template <typename... A> inline void *ruv_object_new(t_symbol *classname, A... args)
{
    static_assert(sizeof...(A) <= RAW_ARGS_MAX, "at most sixteen raw arguments");
    void *words[RAW_ARGS_MAX] = {raw_word(args)...};
    return ruv_object_new_imp(nullptr, classname, words);
}

// ruv_object_method (object, message, up to sixteen raw arguments).
template <typename... A> inline void *ruv_object_method(void *x, t_symbol *s, A... args)
{
    static_assert(sizeof...(A) <= RAW_ARGS_MAX, "at most sixteen raw arguments");
    void *words[RAW_ARGS_MAX] = {raw_word(args)...};
    return ruv_object_method_imp(x, s, words);
}
#else
#define ruv_object_new(...) ZUN_RAW_CALL(ruv_object_new_imp, (void *)0, __VA_ARGS__)
#define ruv_object_method(...) ZUN_RAW_CALL(ruv_object_method_imp, __VA_ARGS__)
#endif
