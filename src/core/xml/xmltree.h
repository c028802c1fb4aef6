// XML documents as trees of kernel objects: one object per node, of six
// classes in "nobox" (document, element, attribute, text, comment, cdata).
// A parent owns its children, an element its attribute nodes, a node its
// value; lists a search returns hold nodes without owning them. Plug-ins
// build, walk, change, read and write documents through these calls; the
// browsing history and the reference pages use them too. Main thread, except
// that child-list edits run inside the global critical region.
#pragma once

#include "core/kernel/base/types.h"

struct linklist;
struct _xmltree_document;

// The part every node shares, after the object header.
typedef struct _xmltree_node {
    t_object xmltree_node_ob;              // object header
    t_symbol *name;                        // tag or attribute name; the type for character data
    t_atom *atoms;                         // owned value atoms (value kind 1)
    long atomcount;                        // number of value atoms
    char *text;                            // owned zero-terminated value text (value kind 2)
    t_symbol *nodetype;                    // "document", "element", ... or the empty symbol
    struct _xmltree_node *parentnode;      // parent, or null for the top of a tree
    struct linklist *childnodes;           // owned child list, made on the first insertion
    struct _xmltree_node *firstchild;      // first item of the child list
    struct _xmltree_node *lastchild;       // last item of the child list
    struct _xmltree_node *previoussibling; // item before in the parent's list
    struct _xmltree_node *nextsibling;     // item after in the parent's list
    struct linklist *attributes;           // owned attribute nodes, made on first use
    struct _xmltree_document *ownerdocument; // the document, or null for a document
    char valuekind;                        // 0 no value, 1 atoms, 2 text
} t_xmltree_node;

// A document: the node part, the file last read or written, the parse
// cursor, the declaration and the one processing instruction it writes.
typedef struct _xmltree_document {
    t_xmltree_node node;          // node part
    t_symbol *filename;           // file last read or written (empty at first)
    short path;                   // its path identifier (0 at first)
    t_xmltree_node *currentnode;  // node under construction while parsing
    long depth;                   // element depth while parsing
    char header;                  // 1: the writer emits the XML declaration
    t_symbol *encoding;           // "utf-8", "utf-16", "iso-8859-1" or "us-ascii"
    char pi;                      // 1: the writer emits the processing instruction
    t_symbol *pitarget;           // its target (empty at first)
    t_symbol *pidata;             // its data (empty at first)
    t_object *converter;          // "charset_converter" while a write runs, else null
} t_xmltree_document;

// An element adds nothing.
typedef struct _xmltree_element {
    t_xmltree_node node;          // node part
} t_xmltree_element;

// An attribute node: its value is the attribute's value.
typedef struct _xmltree_attribute {
    t_xmltree_node node;          // node part
    long specified;               // 1 when read from a file, else 0
} t_xmltree_attribute;

// Text, comment and CDATA nodes: byte data of a length.
typedef struct _xmltree_charnode {
    t_xmltree_node node;          // node part
    long length;                  // bytes of data
    char *data;                   // owned zero-terminated data, null until the first edit
} t_xmltree_charnode;

typedef t_xmltree_charnode t_xmltree_text;
typedef t_xmltree_charnode t_xmltree_comment;
typedef t_xmltree_charnode t_xmltree_cdata;

// ---- Classes and interfaces.
// Registers the six classes and the node-type symbols once; later calls do nothing. Main thread.
ZUN_EXTERN void xmltree_init(void);
// Adds the node attributes and messages to a class (a plug-in's own node class too).
ZUN_EXTERN void xmltree_node_addinterface(t_class *c);
// Adds the node interface, "length" and the character-data messages.
ZUN_EXTERN void xmltree_charnode_addinterface(t_class *c);
// Initialises a node part: empty name, no value or links, the type (or the empty symbol).
ZUN_EXTERN void xmltree_node_new(t_xmltree_node *x, t_symbol *type);
// Frees children, attributes and value and resets every field.
ZUN_EXTERN void xmltree_node_free(t_xmltree_node *x);
// As xmltree_node_new, also length 0, no data and the name set to the type.
ZUN_EXTERN void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *type);
// Frees the data, then as xmltree_node_free.
ZUN_EXTERN void xmltree_charnode_free(t_xmltree_charnode *x);

// Constructors (no arguments; free with object_free) and class free methods.
ZUN_EXTERN t_xmltree_document *xmltree_document_new(void);
ZUN_EXTERN void xmltree_document_free(t_xmltree_document *x);
ZUN_EXTERN t_xmltree_element *xmltree_element_new(void);
ZUN_EXTERN void xmltree_element_free(t_xmltree_element *x);
ZUN_EXTERN t_xmltree_attribute *xmltree_attribute_new(void);
ZUN_EXTERN void xmltree_attribute_free(t_xmltree_attribute *x);
ZUN_EXTERN t_xmltree_text *xmltree_text_new(void);
ZUN_EXTERN void xmltree_text_free(t_xmltree_text *x);
ZUN_EXTERN t_xmltree_comment *xmltree_comment_new(void);
ZUN_EXTERN void xmltree_comment_free(t_xmltree_comment *x);
ZUN_EXTERN t_xmltree_cdata *xmltree_cdata_new(void);
ZUN_EXTERN void xmltree_cdata_free(t_xmltree_cdata *x);

// ---- Tree operations (results 0 or -1; child-list edits in the global critical region).
// Appends the child; -1 for a null child.
ZUN_EXTERN long xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child);
// Inserts before refchild, or first when refchild is null or not a child; -1 for a null newchild.
ZUN_EXTERN long xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *refchild);
// Puts newchild in oldchild's place and frees oldchild; -1 without a list or old child, 0 when not found.
ZUN_EXTERN long xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild);
// Removes and frees the child; -1 without a list or child, 0 also when not found.
ZUN_EXTERN long xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child);
// 1 when the node has at least one child, else 0.
ZUN_EXTERN long xmltree_node_haschildnodes(t_xmltree_node *x);
// Does nothing; 0 (no node is copied).
ZUN_EXTERN long xmltree_node_clonenode(t_xmltree_node *x);
// Frees every child and the child list; 0.
ZUN_EXTERN long xmltree_node_removeallchildren(t_xmltree_node *x);

// ---- Values.
// The "nodevalue" setter: stores a copy of the atoms (none for count 0); attr is ignored; 0.
ZUN_EXTERN t_err xmltree_node_nodevalue(t_xmltree_node *x, void *attr, long ac, t_atom *av);
// The "nodevalue" getter: into the caller's array when *ac and *av are given, else a new array; 0.
ZUN_EXTERN t_err xmltree_node_getnodevalue(t_xmltree_node *x, void *attr, long *ac, t_atom **av);
// Stores a copy of the text as the value; 0.
ZUN_EXTERN long xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *s);
// The value as text: into the caller's buffer when *size and *s are given, else a new block; 0.
ZUN_EXTERN long xmltree_node_getnodevalasstring(t_xmltree_node *x, long *size, char **s);
// Typed values: getters give the first atom converted (0 or the empty symbol
// when none); setters store one atom (-1 for a null node).
ZUN_EXTERN t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x);
ZUN_EXTERN long xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *s);
ZUN_EXTERN t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x);
ZUN_EXTERN long xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long v);
ZUN_EXTERN t_atom_float xmltree_node_getnodevalue_float(t_xmltree_node *x);
ZUN_EXTERN long xmltree_node_nodevalue_float(t_xmltree_node *x, t_atom_float v);
// Array getters fill at most max values and return the full count (0 for null arguments);
// array setters store count values and return the setter's result (-1 for null arguments).
ZUN_EXTERN long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long max, t_symbol **vals);
ZUN_EXTERN long xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long count, t_symbol **vals);
ZUN_EXTERN long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long max, t_atom_long *vals);
ZUN_EXTERN long xmltree_node_nodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *vals);
ZUN_EXTERN long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long max, t_atom_float *vals);
ZUN_EXTERN long xmltree_node_nodevalue_float_array(t_xmltree_node *x, long count, t_atom_float *vals);

// ---- Character data (text, comment, CDATA); offsets outside 0..length clamp.
// A new string (sysmem_freeptr) of at most count bytes from offset; null without data.
ZUN_EXTERN char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count);
// Appends the text; 0.
ZUN_EXTERN long xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *s);
// Inserts the text before the byte at offset; 0.
ZUN_EXTERN long xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *s);
// Removes count bytes from offset (to the end when past it; nothing when negative); 0.
ZUN_EXTERN long xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count);
// Deletes as above, then inserts the text at offset; 0.
ZUN_EXTERN long xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *s);
// Do nothing; 0 (no node is split).
ZUN_EXTERN long xmltree_text_splittext(t_xmltree_text *x);
ZUN_EXTERN long xmltree_cdata_splittext(t_xmltree_cdata *x);

// ---- Elements and attributes.
// The named attribute's value, with the buffer protocol of xmltree_node_getnodevalue; -1 when none.
ZUN_EXTERN long xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, long *ac, t_atom **av);
// Sets the named attribute: 0 when it existed, -1 when it was created (and set) or x is null.
ZUN_EXTERN long xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, long ac, t_atom *av);
// Removes and frees the named attribute; 0, or -1 when there is none.
ZUN_EXTERN long xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name);
// The named attribute node, or null.
ZUN_EXTERN t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name);
// Adds the node, replacing (and freeing) another of the same name; 0.
ZUN_EXTERN long xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
// Removes and frees the attribute node named as attr; 0.
ZUN_EXTERN long xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
// 1 when name is not null and is the element's name (a list match function).
ZUN_EXTERN long xmltree_element_symcompare(t_xmltree_element *x, t_symbol *name);
// 1 when name is not null and is the attribute node's name.
ZUN_EXTERN long xmltree_attr_symcompare(t_xmltree_attribute *x, t_symbol *name);
// Typed attributes, like the typed values (getters 0 or the empty symbol on failure;
// setters the result of xmltree_element_setattribute, -1 for null arguments).
ZUN_EXTERN t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name);
ZUN_EXTERN long xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *s);
ZUN_EXTERN t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name);
ZUN_EXTERN long xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long v);
ZUN_EXTERN t_atom_float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name);
ZUN_EXTERN long xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, t_atom_float v);
ZUN_EXTERN long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name, long max, t_symbol **vals);
ZUN_EXTERN long xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name, long count, t_symbol **vals);
ZUN_EXTERN long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name, long max, t_atom_long *vals);
ZUN_EXTERN long xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name, long count, t_atom_long *vals);
ZUN_EXTERN long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name, long max, t_atom_float *vals);
ZUN_EXTERN long xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name, long count, t_atom_float *vals);

// ---- Searching: nodes named name in document order, from the node itself, in a
// new list the caller frees (it does not own the nodes); null when none matched.
ZUN_EXTERN struct linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *name);
ZUN_EXTERN struct linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *name);

// ---- Document factory: new nodes owned by the caller until inserted.
ZUN_EXTERN t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname);
ZUN_EXTERN t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name);
ZUN_EXTERN t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *data);
ZUN_EXTERN t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *data);
ZUN_EXTERN t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *data);
// Sets the declaration for one of the four encodings; any other clears it and sets "utf-8".
ZUN_EXTERN void xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding);
// Sets the one processing instruction the writer emits (a second call replaces the first).
ZUN_EXTERN void xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target, t_symbol *data);
// The "filename" setter: the first atom's symbol, or the empty symbol; 0.
ZUN_EXTERN t_err xmltree_document_filename(t_xmltree_document *x, void *attr, long ac, t_atom *av);
