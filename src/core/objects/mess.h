// Sending messages to objects: typed messages whose atoms are checked and
// converted against a method's declared argument types, raw calls that pass
// pointer-sized words unchanged, and the look-ups both rely on.
#pragma once

#include "core/objects/object.h"
#include "core/base/types.h"

// Typed messages.
ZUN_EXTERN void *typedmess(t_object *x, t_symbol *s, long ac, t_atom *av);
ZUN_EXTERN t_messlist *typedmess_lookup(t_object *x, t_symbol *s, long strict);
ZUN_EXTERN void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, long ac, t_atom *av);
ZUN_EXTERN t_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZUN_EXTERN t_err object_method_typedfun(void *x, t_messlist *m, t_symbol *s, long ac, t_atom *av, t_atom *rv);

// Look-ups.
ZUN_EXTERN method getfn(t_object *x, t_symbol *s);
ZUN_EXTERN method egetfn(t_object *x, t_symbol *s);
ZUN_EXTERN method zgetfn(t_object *x, t_symbol *s);
ZUN_EXTERN void *nullfn(void);
ZUN_EXTERN t_messlist *getml(t_messlist *list, t_symbol *s);
ZUN_EXTERN method object_getmethod(void *x, t_symbol *s);
ZUN_EXTERN t_object *object_getmethod_object(t_object *x, t_symbol *s);
ZUN_EXTERN t_err object_getvalueof_default(t_object *x, long *ac, t_atom **av);
ZUN_EXTERN void *vfun(t_object *x, method fn, void *value, const char *types, ...);
// Binds the video extension's entry points once it is loaded; returns 1 when ready.
ZUN_EXTERN long obex_ruv_init(void);

// Raw calls: words holds RAW_ARGS_MAX pointer-sized words.
ZUN_EXTERN void *object_method_imp(void *x, t_symbol *s, void *const *words);

// object_method (object, selector, up to sixteen raw arguments).
template <typename... A> inline void *object_method(void *x, t_symbol *s, A... args)
{
    static_assert(sizeof...(A) <= RAW_ARGS_MAX, "at most sixteen raw arguments");
    void *words[RAW_ARGS_MAX] = {raw_word(args)...};
    return object_method_imp(x, s, words);
}
