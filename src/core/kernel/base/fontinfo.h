// Legacy font numbers and legacy text encodings. Old patchers name box fonts
// by the numbers of an older platform and size them on its scale, and old text
// may be in a legacy script encoding misread as Mac Roman; these calls map
// numbers to names and back, scale sizes and re-encode such text to UTF-8.
// Start-up asks for the table, which is filled at its first use and by the
// zun object's "fontinfo" message on the main thread, and read without locks.
#pragma once

#include "core/kernel/base/types.h"

// The converter's status when it used fallback characters: the text is
// still handed out.
#define FONTINFO_USEDFALLBACKS (-8783)

// Asks for the table with its built-in pairs, then (3, "Geneva"), entered at
// its first use; later calls do nothing. Start-up calls it.
ZUN_EXTERN void fontinfo_init(void);
// Stores the pair under the number and under the name in lower case (a later
// pair takes either slot); returns 0. The zun object's "fontinfo" message.
ZUN_EXTERN long fontinfo_add(void *receiver, long number, t_symbol *name);
// Do nothing; return 0 ("fontinfomake", "fontinfomakecode").
ZUN_EXTERN long fontinfo_makefile(void *receiver);
ZUN_EXTERN long fontinfo_makecode(void *receiver);
// The name of a number: the table's, else the platform's, else "Arial".
ZUN_EXTERN t_symbol *fontinfo_getname(long number);
// The platform's name of an old font number; this platform has none, so the
// empty symbol.
ZUN_EXTERN t_symbol *fontinfo_getname_altura(long number);
// The number of a name in any case: the table's, else the platform's (0 here).
ZUN_EXTERN long fontinfo_getnumber(t_symbol *name);
// An old size (read as 16 bits) times the "importfontscale" setting (1 when
// the shell has none).
ZUN_EXTERN double fontinfo_getsize(long size);
// The legacy text encoding of a font; 0 (Mac Roman) here, where fonts have
// no script of their own.
ZUN_EXTERN long fontinfo_getencoding(long number);
// Converts text in a legacy encoding to UTF-8: a new block (sysmem_freeptr),
// zero-terminated, in *out. Returns 0, FONTINFO_USEDFALLBACKS (text still
// handed out), or an error posted as "error %ld converting text" (no text).
ZUN_EXTERN long fontinfo_convert(t_object *x, const char *text, long len, long encoding, char **out);
// Reads UTF-8 text that was misread as Mac Roman again as the legacy
// encoding; -1 when it is not Mac Roman text, else fontinfo_convert's code.
ZUN_EXTERN long fontinfo_reconvert(t_object *x, const char *text, long len, long encoding, char **out);
// fontinfo_reconvert of a handle's zero-terminated text, replacing it on
// success; on failure the handle is left as it was.
ZUN_EXTERN long fontinfo_reconverthandle(t_object *x, char **h, long encoding);
// Whether old patchers' font encodings are to be checked when read (the
// "fontencodingcheck" setting; 0 when the shell has none).
ZUN_EXTERN long fontinfo_prefcheckencoding(void);
