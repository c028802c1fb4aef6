// File types: the table of file-name suffixes and their four-character type
// codes, the content sniffers that type a file from its first bytes, suffix
// helpers for names, and the registry of file kinds (named groups of suffix
// and type pairs, refined by the folder a file lies in).
#pragma once

#include "core/files/path.h"
#include "core/base/types.h"

// A sniffer: the open file (or null for memory), the bytes read, offset 0,
// the bytes available (at most the pattern length), the file size and the
// pattern. Non-zero for a match.
typedef long (*t_sniffer)(void *fh, const unsigned char *data, long offset, long count, long filesize,
                          const short *pattern);

// The four characters of a type code, first in the top byte.
constexpr t_fourcc FOURCC(char a, char b, char c, char d)
{
    return ((t_fourcc)(unsigned char)a << 24) | ((t_fourcc)(unsigned char)b << 16)
           | ((t_fourcc)(unsigned char)c << 8) | (t_fourcc)(unsigned char)d;
}

// Builds the built-in table and sniffers; safe to call more than once.
ZUN_EXTERN void fileformat_init(void);

ZUN_EXTERN void fileformat_symtofiletype(t_symbol *s, t_fourcc *type);
ZUN_EXTERN t_symbol *fileformat_filetypetosym(t_fourcc type, t_symbol **s);
ZUN_EXTERN void fileformat_typetostring(t_fourcc type, char *text);   // 5 bytes

ZUN_EXTERN void fileformat_add(t_symbol *suffix, t_symbol *type, long nosub, t_symbol *desc, t_symbol *kind);
// Seam for the "fileformat" message: suffix, type, [nosub], [description], [kind].
ZUN_EXTERN void fileformat_message(long ac, t_atom *av);
ZUN_EXTERN t_fourcc fileformat_suffixtotype(t_symbol *suffix);
ZUN_EXTERN t_symbol *fileformat_suffixtodesc(t_symbol *suffix);
ZUN_EXTERN long fileformat_type(const char *name, t_fourcc *type);
ZUN_EXTERN long fileformat_subok(t_symbol *suffix);
ZUN_EXTERN void fileformat_typetosuffix(t_fourcc type, t_symbol **suffixes, long *count);
ZUN_EXTERN void fileformat_typetosuffix_description(t_fourcc type, t_symbol **suffixes, t_symbol **descs,
                                                    long *count);
ZUN_EXTERN long fileformat_match(const char *name, const t_fourcc *types, long count, char *base,
                                 t_fourcc *type);
ZUN_EXTERN void fileformat_printlist(void);

// Suffix buffers are MAX_FILENAME_CHARS bytes.
ZUN_EXTERN void fileformat_suffix(const char *name, char *suffix);
ZUN_EXTERN void fileformat_suffix2(const char *name, char *suffix);
ZUN_EXTERN void fileformat_typesuffix(const char *name, char *suffix, const t_fourcc *types, long count);
ZUN_EXTERN void fileformat_stripsuffixnosub(char *name, const t_fourcc *types, long count, long force);
ZUN_EXTERN void fileformat_stripsuffix(char *name, const t_fourcc *types, long count);
ZUN_EXTERN long fileformat_strcmp(const char *a, const char *b, const t_fourcc *types, long count);
ZUN_EXTERN long fileformat_suffixcouldmap(const char *name, t_fourcc type);

ZUN_EXTERN long fileformat_filetype(const char *name, short path, t_fourcc *type, const t_fourcc *types,
                                    long count, long sniff);
ZUN_EXTERN long fileformat_filetype_foldertest(const char *name, short path, t_fourcc *type,
                                               const t_fourcc *types, long count, long sniff,
                                               long foldertest);
ZUN_EXTERN long fileformat_sniff(const char *name, short path, t_fourcc *type, const t_fourcc *types,
                                 long count);
ZUN_EXTERN long fileformat_sniffdata(const void *data, long len, t_fourcc *type, const t_fourcc *types,
                                     long count);
ZUN_EXTERN void fileformat_installsniffer(t_fourcc type, t_sniffer fn, long length, const short *pattern);
// Seam for the "definesniffer" message: a type symbol and the pattern atoms.
ZUN_EXTERN void fileformat_definesniffer(long ac, t_atom *av);
ZUN_EXTERN long fileformat_ispkg(const char *name, short path, char *suffix, t_fourcc *type);
ZUN_EXTERN long fileformat_typeisfolder(t_fourcc type);

// File kinds (class "filekind" in "nobox").
ZUN_EXTERN void filekind_initclass(void);
// Seam for the "definekind" message: a kind name and attribute arguments
// ("@parent", "@showextension", "@folder").
ZUN_EXTERN void filekind_define(long ac, t_atom *av);
ZUN_EXTERN void filekind_add(t_symbol *kind, t_symbol *suffix, t_symbol *type, t_symbol *desc);
ZUN_EXTERN long filekind_getobj(const char *name, short path, t_object **kind);
ZUN_EXTERN long filekind_getname(const char *name, short path, t_symbol **kindname);
ZUN_EXTERN long filekind_getproperty(t_symbol *kind, t_symbol *attr, long *ac, t_atom **av);
ZUN_EXTERN long filekind_getfiletypes(t_symbol *kind, long *count, t_fourcc **types, char *found);
// Seam for the "dumpkinds" message.
ZUN_EXTERN void filekind_dump(void);
