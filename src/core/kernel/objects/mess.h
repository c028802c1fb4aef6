// Sending messages to objects: typed messages whose atoms are checked and
// converted against a method's declared argument types, raw calls that pass
// pointer-sized words unchanged, and the look-ups both rely on. Any thread
// may send (the timer thread does); the receiver must stay alive for the
// call. Problems are posted on the console in the system's words.
#pragma once

#include "core/kernel/objects/object.h"
#include "core/kernel/base/types.h"

// ---- Typed messages.
// Sends the message: finds the method (an attribute's getter or setter, or
// the class's "anything", when the class has none of that name), converts
// the atoms to its argument types and calls it. The method's result, or
// null after an error on the console.
ZUN_EXTERN void *typedmess(t_object *x, t_symbol *s, long ac, t_atom *av);
// The entry typedmess would call, or null after "doesn't understand" (strict:
// no fallback to "anything").
ZUN_EXTERN t_messlist *typedmess_lookup(t_object *x, t_symbol *s, long strict);
// Calls the entry as typedmess does (creation when x is the creation object
// "#N"); null for a null entry.
ZUN_EXTERN void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, long ac, t_atom *av);
// Sends a typed message; a null selector takes the first atom's symbol (or
// "list"). Methods with a result atom fill rv (may be null otherwise). 0,
// or -1 for an invalid object, no method, or a method not callable by message.
ZUN_EXTERN t_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
// The same through a given entry (rv is cleared first).
ZUN_EXTERN t_err object_method_typedfun(void *x, t_messlist *m, t_symbol *s, long ac, t_atom *av, t_atom *rv);

// ---- Look-ups.
// The function bound to the message; nullfn when there is none (getfn also
// posts "doesn't understand") or the object is corrupt (posted).
ZUN_EXTERN method getfn(t_object *x, t_symbol *s);
ZUN_EXTERN method egetfn(t_object *x, t_symbol *s);
// The same with null when there is none.
ZUN_EXTERN method zgetfn(t_object *x, t_symbol *s);
// A method that does nothing and returns null.
ZUN_EXTERN void *nullfn(void);
// The entry for the message in a null-terminated method list, or null.
ZUN_EXTERN t_messlist *getml(t_messlist *list, t_symbol *s);
// The function a raw call of the message would reach (an attribute
// accessor included); method_false when none.
ZUN_EXTERN method object_getmethod(void *x, t_symbol *s);
// The object's own method object of the message, else its class's; or null.
ZUN_EXTERN t_object *object_getmethod_object(t_object *x, t_symbol *s);
// The default "getvalueof": one symbol atom "object (<class name>)" in the
// caller's array (*ac > 0 and *av given) or a new one the caller frees with
// sysmem_freeptr. 0, -2 for null outputs, -4 when memory runs out.
ZUN_EXTERN t_err object_getvalueof_default(t_object *x, long *ac, t_atom **av);
// Calls fn(x, value, n, atoms) with atoms built from the arguments by the
// types ('f' double, 'l' long, 's' symbol, 'o' object; others skipped; at
// most 64); returns fn's result.
ZUN_EXTERN void *vfun(t_object *x, method fn, void *value, const char *types, ...);
// Binds the video extension's entry points once it is loaded; returns 1 when ready.
ZUN_EXTERN long obex_ruv_init(void);
// Through the bridge: the object the video extension registered under the
// name, or null (also without the bridge).
ZUN_EXTERN void *obex_ruv_object_findregistered(t_symbol *name);
// Through the bridge: a raw message to one of the extension's objects (its
// words as for object_method); its result, or null without the bridge.
ZUN_EXTERN void *obex_ruv_object_method_imp(void *x, t_symbol *s, void *const *words);

// ---- Raw calls: the message's method (or an attribute accessor, or what a
// reference or decorator stands for) called with the object and the words
// unchanged. Its result, or null when there is none (posted for a null
// selector or an invalid object). Methods not callable by message are
// reached this way.
// Raw calls: words holds RAW_ARGS_MAX pointer-sized words.
#ifndef ZUN_PLUGIN
ZUN_EXTERN void *object_method_imp(void *x, t_symbol *s, void *const *words);
#else
// A plug-in reaches it through the API's C entry object_method, which takes
// the sixteen words as variadic arguments.
ZUN_EXTERN void *zun_object_method_words(void *x, t_symbol *s, ...) __asm__("object_method");
static inline void *object_method_imp(void *x, t_symbol *s, void *const *words)
{
    return zun_object_method_words(x, s, ZUN_RAW_SPREAD(words));
}
#endif

#ifdef __cplusplus
// object_method (object, selector, up to sixteen raw arguments).
template <typename... A> inline void *object_method(void *x, t_symbol *s, A... args)
{
    static_assert(sizeof...(A) <= RAW_ARGS_MAX, "at most sixteen raw arguments");
    void *words[RAW_ARGS_MAX] = {raw_word(args)...};
    return object_method_imp(x, s, words);
}
#else
// object_method (object, selector, up to sixteen raw arguments).
#define object_method(...) ZUN_RAW_CALL(object_method_imp, __VA_ARGS__)
#endif
