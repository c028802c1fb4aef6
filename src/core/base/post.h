// Posting to the console: formats a message, gives it a kind (post, error,
// warning, internal error) and the posting object, counts errors and tells
// the error listeners. Any thread may post.
#pragma once

#include "core/base/types.h"

#define ZUN_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// Longest formatted text; longer output is cut.
constexpr long POST_MAXLEN = 2048;
// The second code every line from the kernel carries.
constexpr long POST_CODE_KERNEL = 7;

enum : long {
    POST_KIND_POST = 0,
    POST_KIND_ERROR = 1,
    POST_KIND_WARNING = 2,
    POST_KIND_BUG = 3,
};

// Byte settings: mirror post and error lines to standard output; show the
// console window at start-up.
ZUN_EXTERN char g_zun_mirrortoconsole;
ZUN_EXTERN char g_zun_startupwind;

ZUN_EXTERN void post(const char *fmt, ...) ZUN_PRINTF(1, 2);
ZUN_EXTERN void bug(const char *fmt, ...) ZUN_PRINTF(1, 2);
ZUN_EXTERN void cpost(const char *fmt, ...) ZUN_PRINTF(1, 2);

// The C library has its own error and warn: ours are bound to those names
// only in the plug-in API table.
namespace zun {
__attribute__((visibility("default"))) void error(const char *fmt, ...) ZUN_PRINTF(1, 2);
__attribute__((visibility("default"))) void warn(const char *fmt, ...) ZUN_PRINTF(1, 2);
} // namespace zun

ZUN_EXTERN void object_post(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);
ZUN_EXTERN void object_error(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);
ZUN_EXTERN void object_warn(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);
ZUN_EXTERN void object_bug(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);
// Shows the error in the window of the object's patcher; posts it as
// object_error when the object is in no patcher.
ZUN_EXTERN void object_error_obtrusive(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);

ZUN_EXTERN void poststring(const char *s);
ZUN_EXTERN void postlong(long n);
ZUN_EXTERN void postfloat(double f);
ZUN_EXTERN void postatom(const t_atom *ap);
ZUN_EXTERN void postatoms(long argc, const t_atom *argv);
ZUN_EXTERN void xsetpost(void);

// Post a symbol's text as an error or a plain post from the object; from
// threads other than the main thread the line is queued for the main thread.
ZUN_EXTERN void error_sym(t_object *x, t_symbol *s);
ZUN_EXTERN void post_sym(t_object *x, t_symbol *s);
// The queued halves of error_sym and post_sym (the symbol is the text).
ZUN_EXTERN void error_dosym(t_object *x, t_symbol *s, short argc, t_atom *argv);
ZUN_EXTERN void post_dosym(t_object *x, t_symbol *s, short argc, t_atom *argv);

ZUN_EXTERN void errorcount_set(long n);
ZUN_EXTERN long errorcount_get(void);

ZUN_EXTERN void exterror(const char *fmt, ...) ZUN_PRINTF(1, 2);
ZUN_EXTERN void c_notyet(void);

ZUN_EXTERN void post_displayrecent(void);
ZUN_EXTERN void post_shownew(void);
ZUN_EXTERN void post_show(void);
ZUN_EXTERN void post_mayshow(void);
ZUN_EXTERN void post_init(void);
ZUN_EXTERN void SIOUXclrscr(void);

// Hands an error's object and text to the objects that listen for errors.
void error_dispatch(t_object *x, const char *text);
