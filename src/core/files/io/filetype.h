// File types: the table of file-name suffixes and their four-character type
// codes, the content sniffers that type a file from its first bytes, suffix
// helpers for names, and the registry of file kinds (named groups of suffix
// and type pairs, refined by the folder a file lies in).
//
// Registrations run on the main thread (at start-up and from the "fileformat",
// "definesniffer" and "definekind" messages); look-ups are not locked and may
// run on any thread once start-up is done.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

// A sniffer: the open file (or null for memory), the bytes read, offset 0,
// the bytes available (at most the pattern length), the file size and the
// pattern. Non-zero for a match.
typedef long (*t_sniffer)(void *fh, const unsigned char *data, long offset, long count, long filesize,
                          const short *pattern);

// The four characters of a type code, first in the top byte.
#ifdef __cplusplus
constexpr t_fourcc FOURCC(char a, char b, char c, char d)
{
    return ((t_fourcc)(unsigned char)a << 24) | ((t_fourcc)(unsigned char)b << 16)
           | ((t_fourcc)(unsigned char)c << 8) | (t_fourcc)(unsigned char)d;
}
#else
#define FOURCC(a, b, c, d)                                                                          \
    (((t_fourcc)(unsigned char)(a) << 24) | ((t_fourcc)(unsigned char)(b) << 16)                      \
     | ((t_fourcc)(unsigned char)(c) << 8) | (t_fourcc)(unsigned char)(d))
#endif

// ---- The table of suffixes ("." included, compared without case) and types.
// Builds the built-in table and sniffers; safe to call more than once.
ZUN_EXTERN void fileformat_init(void);

// The type code of a symbol's first four characters (padded with spaces).
ZUN_EXTERN void fileformat_symtofiletype(t_symbol *s, t_fourcc *type);
// The symbol of a type code, trailing spaces dropped (also stored in *s when given).
ZUN_EXTERN t_symbol *fileformat_filetypetosym(t_fourcc type, t_symbol **s);
// The four characters of a type code and a zero into text (5 bytes).
ZUN_EXTERN void fileformat_typetostring(t_fourcc type, char *text);

// Registers a suffix for a type (the description replaced when the pair is
// known) and adds the pair to the kind when given; nosub 1 keeps the suffix
// on display names.
ZUN_EXTERN void fileformat_add(t_symbol *suffix, t_symbol *type, long nosub, t_symbol *desc, t_symbol *kind);
// Seam for the "fileformat" message: suffix, type, [nosub], [description], [kind].
ZUN_EXTERN void fileformat_message(long ac, t_atom *av);
// The first type registered for the suffix; 0 when none.
ZUN_EXTERN t_fourcc fileformat_suffixtotype(t_symbol *suffix);
// The description of the suffix's first entry; null when none.
ZUN_EXTERN t_symbol *fileformat_suffixtodesc(t_symbol *suffix);
// 1 when the name has a suffix, with the type registered for it (0 when
// none) in *type; 0 when it has no suffix or the table is not built.
ZUN_EXTERN long fileformat_type(const char *name, t_fourcc *type);
// 1 when the suffix is registered and may be stripped from display names.
ZUN_EXTERN long fileformat_subok(t_symbol *suffix);
// The suffixes registered for a type (at most 64) into the caller's array,
// their number in *count.
ZUN_EXTERN void fileformat_typetosuffix(t_fourcc type, t_symbol **suffixes, long *count);
// The same with their descriptions.
ZUN_EXTERN void fileformat_typetosuffix_description(t_fourcc type, t_symbol **suffixes, t_symbol **descs,
                                                    long *count);
// 1 when the name's suffix is registered for one of the types (the last
// matching type wins), with the name before the suffix in base and the type
// in *type; else 0.
ZUN_EXTERN long fileformat_match(const char *name, const t_fourcc *types, long count, char *base,
                                 t_fourcc *type);
// Posts the table to the console.
ZUN_EXTERN void fileformat_printlist(void);

// ---- Suffixes of names. Suffix buffers are MAX_FILENAME_CHARS bytes; no
// types (null or a count of 0) means any type.
// The name's last suffix with its dot ("" when none).
ZUN_EXTERN void fileformat_suffix(const char *name, char *suffix);
// The name's last two suffixes, as ".help.xml" ("" when it has fewer).
ZUN_EXTERN void fileformat_suffix2(const char *name, char *suffix);
// The name's suffix when registered for the types ("" otherwise); for ".xml"
// the double suffix when it is registered.
ZUN_EXTERN void fileformat_typesuffix(const char *name, char *suffix, const t_fourcc *types, long count);
// Cuts the registered suffix off the name, unless its entry keeps it (nosub)
// and force is 0.
ZUN_EXTERN void fileformat_stripsuffixnosub(char *name, const t_fourcc *types, long count, long force);
// fileformat_stripsuffixnosub without force.
ZUN_EXTERN void fileformat_stripsuffix(char *name, const t_fourcc *types, long count);
// strcmp of the names; when they differ, of a with its registered suffix stripped.
ZUN_EXTERN long fileformat_strcmp(const char *a, const char *b, const t_fourcc *types, long count);
// 1 when the name has no suffix or its suffix is registered for the type, else 0.
ZUN_EXTERN long fileformat_suffixcouldmap(const char *name, t_fourcc type);

// ---- Types of files. Results are 1 with the type in *type, or 0.
// The type of a file in a folder: 'fold' for a folder, else the first type
// registered for its suffix (sniffing among them when several share it and
// sniff is set). A name whose suffix is not registered is sniffed when sniff
// is set (0 when no sniffer matches), else gives 1 with type 0; a name
// without a suffix gives 0 unless a sniffer matches.
ZUN_EXTERN long fileformat_filetype(const char *name, short path, t_fourcc *type, const t_fourcc *types,
                                    long count, long sniff);
// As fileformat_filetype; foldertest 0 skips the folder and package tests.
ZUN_EXTERN long fileformat_filetype_foldertest(const char *name, short path, t_fourcc *type,
                                               const t_fourcc *types, long count, long sniff,
                                               long foldertest);
// Types the file by its first bytes with the sniffers of the types (all when none).
ZUN_EXTERN long fileformat_sniff(const char *name, short path, t_fourcc *type, const t_fourcc *types,
                                 long count);
// The same for bytes in memory.
ZUN_EXTERN long fileformat_sniffdata(const void *data, long len, t_fourcc *type, const t_fourcc *types,
                                     long count);
// Adds a sniffer for a type that has none, reading at most 256 bytes (the
// pattern, copied, may be null); later sniffers for the type are ignored.
ZUN_EXTERN void fileformat_installsniffer(t_fourcc type, t_sniffer fn, long length, const short *pattern);
// Seam for the "definesniffer" message: a type symbol and the pattern atoms.
ZUN_EXTERN void fileformat_definesniffer(long ac, t_atom *av);
// 1 when the item is a package, with its suffix and that suffix's type.
ZUN_EXTERN long fileformat_ispkg(const char *name, short path, char *suffix, t_fourcc *type);
// 1 for types whose files are folders (applications), else 0.
ZUN_EXTERN long fileformat_typeisfolder(t_fourcc type);

// ---- File kinds (class "filekind" in "nobox"): named groups of suffix and
// type pairs, with children refined by the folder a file lies in.
// Makes the class and the kind tables; later calls do nothing.
ZUN_EXTERN void filekind_initclass(void);
// Seam for the "definekind" message: a kind name and attribute arguments
// ("@parent", "@showextension", "@folder").
ZUN_EXTERN void filekind_define(long ac, t_atom *av);
// Adds a suffix and type pair to the kind (made when new); a pair that
// belongs to a kind already stays there.
ZUN_EXTERN void filekind_add(t_symbol *kind, t_symbol *suffix, t_symbol *type, t_symbol *desc);
// The kind of a file (a child kind when one of the four nearest folders
// names it) in *kind; 0, or -1 when it has none.
ZUN_EXTERN long filekind_getobj(const char *name, short path, t_object **kind);
// The name of the file's kind; -1 with "folder" or "file" when it has none.
ZUN_EXTERN long filekind_getname(const char *name, short path, t_symbol **kindname);
// The value of the kind's attribute by the caller-storage convention; -1
// for an unknown kind.
ZUN_EXTERN long filekind_getproperty(t_symbol *kind, t_symbol *attr, long *ac, t_atom **av);
// The kind's types in a new array (*types, sysmem_freeptr), their number and
// whether there are any; 0, or -1 for an unknown kind.
ZUN_EXTERN long filekind_getfiletypes(t_symbol *kind, long *count, t_fourcc **types, char *found);
// Seam for the "dumpkinds" message: posts the suffix and type pairs and their kinds.
ZUN_EXTERN void filekind_dump(void);
