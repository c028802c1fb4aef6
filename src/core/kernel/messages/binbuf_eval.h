// Evaluation of stored messages: atom arrays and the packed storage of
// message buffers become messages sent to the objects bound to receiver
// names, with "$" placeholders filled from the evaluation's arguments. Also
// the two calls that append one message built from a type string.
// Evaluation sends on the calling thread; the caller owns the atoms.
#pragma once

#ifdef __cplusplus
#include <cstdarg>
#else
#include <stdarg.h>
#endif

#include "core/kernel/messages/binbuf.h"
#include "core/kernel/base/types.h"

// Argument arrays: index 0 holds an extra atom (a long, or the number unique
// to a buffer's evaluation) and the arguments follow from index 1; argc is
// the highest valid index. All evaluators return the result of the last
// message sent, or null when none was sent.

// Evaluates n atoms; receiver (may be null) receives the first message.
ZUN_EXTERN void *aeval(long n, t_atom *atoms, long argc, t_atom *argv, t_object *receiver);
// Evaluates the packed form held in storage (type bytes from the start,
// values from valoffset) with a 4,096-atom gathering buffer.
ZUN_EXTERN void *eval(t_handle storage, long valoffset, long argc, t_atom *argv, t_object *receiver);
// The same with the caller's gathering buffer of capacity atoms.
ZUN_EXTERN void *eval_internal(t_handle storage, long valoffset, long argc, t_atom *argv, t_object *receiver,
                               t_atom *stack, long capacity);

// The symbol of argument d's text followed by the rest of the dollar-symbol's
// text, where d is its first character's digit; null when d is out of range.
ZUN_EXTERN t_symbol *getdollsym(t_symbol *s, long argc, t_atom *argv);
// 1 for a symbol "#0" to "#9", else 0.
ZUN_EXTERN long ispound(const t_atom *a);

// Append one message (and a semicolon) built from the type string: 'l' a
// long, 'f' a double (stored as a float), 's' a symbol, 'o' an object; other
// characters are skipped. At most BINBUF_VINSERT_MAX atoms.
// More atoms post an internal error.
ZUN_CONSTANT(long, BINBUF_VINSERT_MAX, 33);
ZUN_EXTERN void binbuf_valistinsert(t_binbuf *b, const char *types, va_list args);
ZUN_EXTERN void binbuf_vinsert(t_binbuf *b, const char *types, ...);

// ---- Evaluating message buffers.
// The $0 counter (first 1000): each binbuf_eval and each abstraction loaded
// takes the next number.
ZUN_EXTERN long g_zun_dollzerocount;
// The ten arguments of an evaluation or an abstraction into outv (ten
// atoms): 0 the counter's number (the counter then grows by one), 1 to 9
// the first nine of argv, the long 0 for those missing; *outcount 10 when
// given. Any thread.
ZUN_EXTERN void argpad(long argc, const t_atom *argv, long *outcount, t_atom *outv);
// argv[0] is $1; at most 9 arguments are used, missing ones are the long 0.
ZUN_EXTERN void *binbuf_eval(t_binbuf *b, long argc, t_atom *argv, t_object *receiver);
// The same with a gathering buffer of stacksize atoms (0: the buffer's used
// size in bytes plus 20).
ZUN_EXTERN void *binbuf_eval_dynamic(t_binbuf *b, long argc, t_atom *argv, t_object *receiver,
                                     long stacksize);
// eval with the arguments as they are (argc the highest index), with the
// scheduler locked out meanwhile.
ZUN_EXTERN void *binbuf_make(t_binbuf *b, long argc, t_atom *argv, t_object *receiver);
// A "table" buffer goes to the table maker (none in this system: null);
// any other buffer is evaluated with the arguments as they are.
ZUN_EXTERN void *binbuf_loadeval(t_binbuf *b, long argc, t_atom *argv, t_object *receiver);

// Shows a text to the user in an alert; until the application shell binds
// it, the text is posted as an error.
typedef void (*t_eval_ouchfn)(const char *text);
// The alert evaluation uses (for "Message stack overflow"); never null.
ZUN_EXTERN t_eval_ouchfn g_eval_ouchstring;
