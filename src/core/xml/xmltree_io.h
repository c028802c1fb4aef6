// Reading XML text into a document and writing it back: the "read",
// "readbuffer", "write" and "print" messages of documents, the expat
// callbacks that build the tree, and the two entity conversions. Texts in
// the tree are UTF-8; a document's encoding applies to its files only.
// Main thread (one document is never read or written by two threads at once).
#pragma once

#include "core/files/io/sysfile.h"
#include "core/xml/xmltree.h"

// "read": a file found on the search path by the first symbol, else chosen
// in the open dialog, replaces the children. 0, -1 (not found, cancelled,
// unreadable, parse error) or -4 (no parser).
ZUN_EXTERN long xmltree_document_read(t_xmltree_document *x, t_symbol *s, long ac, t_atom *av);
// "readbuffer": parses length bytes, appending the top-level nodes; the parse result.
ZUN_EXTERN long xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long length);
// Parses the text into the document at its current end; filename (or null)
// names it in error messages. 0, -1 or -4.
ZUN_EXTERN long xmltree_document_parse(t_xmltree_document *x, const char *text, long length, const char *filename);
// "write": to the path name given as the first symbol, else chosen in the
// save dialog; a failure is posted and leaves any old file. Returns 0.
ZUN_EXTERN long xmltree_document_write(t_xmltree_document *x, t_symbol *s, long ac, t_atom *av);
// Writes one node and its subtree at a depth to an open file, through the
// owner document's encoding. 0, or -1 when a piece could not be written.
ZUN_EXTERN long xmltree_node_write(t_xmltree_node *x, t_filehandle f, long depth);
// "print": posts the tree to the console, text nodes as empty elements.
ZUN_EXTERN void xmltree_document_print(t_xmltree_document *x);
// Posts one node and its subtree at a depth.
ZUN_EXTERN void xmltree_node_print(t_xmltree_node *x, long depth);
// Escapes " & < > in length bytes: a new block (sysmem_freeptr) with *length
// updated, or null when nothing needs escaping.
ZUN_EXTERN char *xmltree_convert_entities(const char *text, long *length);
// The reverse for the four entities, up to the zero byte: a new block, or null when none occurs.
ZUN_EXTERN char *xmltree_unconvert_entities(const char *text, long *length);

// The parser callbacks; x is the parser's user data.
ZUN_EXTERN void xmltree_document_xmlparse_element_start(t_xmltree_document *x, const char *name, const char **attrs);
ZUN_EXTERN void xmltree_document_xmlparse_element_end(t_xmltree_document *x, const char *name);
ZUN_EXTERN void xmltree_document_xmlparse_characterdata(t_xmltree_document *x, const char *s, int len);
ZUN_EXTERN void xmltree_document_xmlparse_cdata_start(t_xmltree_document *x);
ZUN_EXTERN void xmltree_document_xmlparse_cdata_end(t_xmltree_document *x);
ZUN_EXTERN void xmltree_document_xmlparse_comment(t_xmltree_document *x, const char *data);
// Drops what it is given: references to entities the document declares are never expanded.
ZUN_EXTERN void xmltree_document_xmlparse_default(t_xmltree_document *x, const char *s, int len);
ZUN_EXTERN void xmltree_document_xmlparse_doctype_start(t_xmltree_document *x, const char *name, const char *sysid,
                                                        const char *pubid, int has_internal_subset);
ZUN_EXTERN void xmltree_document_xmlparse_doctype_end(t_xmltree_document *x);
