// The remote-object client: proxies for objects in another running
// instance, made by creating an object there or finding one by name, and
// driven by messages and attributes. Each call opens its own connection to
// the peer's server (its URL, as zunserver_getremoteurl gives it), sends one
// request and reads the reply; on the main thread this process's own server
// goes on serving requests meanwhile. The "_flags" forms send the flags word
// too (bit 0: the peer holds the request while its main thread awaits its
// own reply); content goes only when both length and bytes are given.
// Free a proxy with object_free: that frees the remote object it made.
#pragma once

#include "core/kernel/base/types.h"

// A proxy for a new object of the class in the peer's name space, or null.
ZUN_EXTERN t_object *remote_object_new_typed(const char *url, t_symbol *name_space, t_symbol *classname, long ac,
                                             t_atom *av, long contentlength, const char *content);
ZUN_EXTERN t_object *remote_object_new_typed_flags(const char *url, t_symbol *name_space, t_symbol *classname,
                                                   long ac, t_atom *av, long flags, long contentlength,
                                                   const char *content);
// A proxy for the object bound to the name in the peer, or null.
ZUN_EXTERN t_object *remote_object_get(const char *url, t_symbol *name, long contentlength, const char *content);
ZUN_EXTERN t_object *remote_object_get_flags(const char *url, t_symbol *name, long flags, long contentlength,
                                             const char *content);
// Sends the message; the peer's result code, -1 on failure. The result goes
// into rv when given: an object result is rebuilt here (the caller owns it)
// when its class is loaded and answers "deserializeblob".
ZUN_EXTERN t_err remote_object_method_typed(t_object *x, t_symbol *s, long ac, t_atom *av, t_atom *rv,
                                            long contentlength, const char *content);
ZUN_EXTERN t_err remote_object_method_typed_flags(t_object *x, t_symbol *s, long ac, t_atom *av, t_atom *rv,
                                                  long flags, long contentlength, const char *content);
// Sets the attribute; the peer's result code, -1 on failure.
ZUN_EXTERN t_err remote_object_attr_setvalueof(t_object *x, t_symbol *s, long ac, t_atom *av, long contentlength,
                                               const char *content);
ZUN_EXTERN t_err remote_object_attr_setvalueof_flags(t_object *x, t_symbol *s, long ac, t_atom *av, long flags,
                                                     long contentlength, const char *content);
// Reads the attribute into *ac and *av (new memory the caller frees with
// sysmem_freeptr); the peer's result code, -1 on failure (count 0).
ZUN_EXTERN t_err remote_object_attr_getvalueof(t_object *x, t_symbol *s, long *ac, t_atom **av,
                                               long contentlength, const char *content);
ZUN_EXTERN t_err remote_object_attr_getvalueof_flags(t_object *x, t_symbol *s, long *ac, t_atom **av, long flags,
                                                     long contentlength, const char *content);
