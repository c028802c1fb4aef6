// Posting to the console: formats a message, gives it a kind (post, error,
// warning, internal error) and the posting object, counts errors and tells
// the error listeners. Any thread may post: each call formats into storage
// of its own (at most POST_MAXLEN bytes) and hands the line to
// object_poststring, so a '%' in the result is never read as a format again.
#pragma once

#include "core/kernel/base/types.h"

// Checks a printf-style format and its arguments at compile time.
#define ZUN_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// Longest formatted text; longer output is cut.
ZUN_CONSTANT(long, POST_MAXLEN, 2048);
// The second code every line from the kernel carries.
ZUN_CONSTANT(long, POST_CODE_KERNEL, 7);

// The kinds of line.
enum ZUN_ENUM_TYPE(long) {
    POST_KIND_POST = 0,
    POST_KIND_ERROR = 1,
    POST_KIND_WARNING = 2,
    POST_KIND_BUG = 3,           // an internal error
};

// Byte settings: mirror post and error lines to standard output; show the
// console window at start-up.
ZUN_EXTERN char g_zun_mirrortoconsole;
ZUN_EXTERN char g_zun_startupwind;

// ---- Lines without an object.
// A plain line; also mirrored to standard output while mirroring is on.
ZUN_EXTERN void post(const char *fmt, ...) ZUN_PRINTF(1, 2);
// An internal-error line.
ZUN_EXTERN void bug(const char *fmt, ...) ZUN_PRINTF(1, 2);
// Writes the text to standard output only, without a newline; no console line.
ZUN_EXTERN void cpost(const char *fmt, ...) ZUN_PRINTF(1, 2);

#ifdef ZUN_PLUGIN
// An error line (in a plug-in, through the API stub library).
ZUN_EXTERN void error(const char *fmt, ...) ZUN_PRINTF(1, 2);
#endif

#if defined(__cplusplus) && !defined(ZUN_PLUGIN)
// The C library has its own error and warn: ours are bound to those names
// only in the plug-in API table, through which C plug-ins reach them.
namespace zun {
// An error line: counted, told to the error listeners, mirrored like post.
__attribute__((visibility("default"))) void error(const char *fmt, ...) ZUN_PRINTF(1, 2);
// A warning line.
__attribute__((visibility("default"))) void warn(const char *fmt, ...) ZUN_PRINTF(1, 2);
} // namespace zun
#endif

// ---- Lines from an object (x may be null): the console shows the object
// beside the text. object_error counts the error and tells the listeners.
ZUN_EXTERN void object_post(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);
ZUN_EXTERN void object_error(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);
ZUN_EXTERN void object_warn(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);
ZUN_EXTERN void object_bug(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);
// Shows the error in the window of the object's patcher; posts it as
// object_error when the object is in no patcher.
ZUN_EXTERN void object_error_obtrusive(t_object *x, const char *fmt, ...) ZUN_PRINTF(2, 3);

// ---- Single values, each posted as one line.
// The text (null posts an empty line).
ZUN_EXTERN void poststring(const char *s);
// The number as "%ld" or "%f".
ZUN_EXTERN void postlong(long n);
ZUN_EXTERN void postfloat(double f);
// The atom's text; null and atoms without text post nothing.
ZUN_EXTERN void postatom(const t_atom *ap);
// Each atom on a line of its own.
ZUN_EXTERN void postatoms(long argc, const t_atom *argv);
// Posts "\n" as a line.
ZUN_EXTERN void xsetpost(void);

// Post a symbol's text as an error or a plain post from the object; from
// threads other than the main thread the line is queued for the main thread.
ZUN_EXTERN void error_sym(t_object *x, t_symbol *s);
ZUN_EXTERN void post_sym(t_object *x, t_symbol *s);
// The queued halves of error_sym and post_sym (the symbol is the text).
ZUN_EXTERN void error_dosym(t_object *x, t_symbol *s, short argc, t_atom *argv);
ZUN_EXTERN void post_dosym(t_object *x, t_symbol *s, short argc, t_atom *argv);

// The count of error lines posted so far (atomic; any thread).
ZUN_EXTERN void errorcount_set(long n);
ZUN_EXTERN long errorcount_get(void);

// Posts "• external object error:" and then the formatted text.
ZUN_EXTERN void exterror(const char *fmt, ...) ZUN_PRINTF(1, 2);
// Posts "function not yet implemented" through exterror.
ZUN_EXTERN void c_notyet(void);

// ---- The console window, through the window seam.
// Kept for plug-ins: posts an internal error saying it needs updating.
ZUN_EXTERN void post_displayrecent(void);
// Show the console window (nothing until a console window exists).
ZUN_EXTERN void post_shownew(void);
ZUN_EXTERN void post_show(void);
// Shows the console window when g_zun_startupwind is set.
ZUN_EXTERN void post_mayshow(void);
// Kept for plug-ins: do nothing.
ZUN_EXTERN void post_init(void);
ZUN_EXTERN void SIOUXclrscr(void);
