// The six node classes in "nobox", their constructors and free methods, the
// node and character-data interfaces any node class can take on, and the
// document's factory of new nodes, declaration and processing instruction.
// xmltree_init registers the classes once at start-up.
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_internal.h"
#include "core/xml/xmltree_io.h"

#include <cstddef>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

// Each node class is registered in "nobox" by name and also kept in one of these pointers. The
// factory methods go by name: make_node asks object_new for the class, and the constructor
// registered with it allocates through the pointer and sets up the node part. The factory then
// fills in the name or data and the owner document, and leaves linking the node into a tree to the
// caller. xmltree_init therefore has to run before a node is made. Declaration and processing
// instruction are not nodes here but fields of the document.
t_class *g_xmltree_document_class = nullptr;
t_class *g_xmltree_element_class = nullptr;
t_class *g_xmltree_attribute_class = nullptr;
t_class *g_xmltree_text_class = nullptr;
t_class *g_xmltree_comment_class = nullptr;
t_class *g_xmltree_cdata_class = nullptr;

namespace {

// The offset is counted from the start of the object and says which field the attribute exposes.
// It has to come from the struct whose size the class was made with, or from t_xmltree_node, which
// the node structs begin with.
void add_attr(t_class *c, const char *name, const char *type, method get, method set, size_t offset)
{
    class_addattr(c, (t_object *)attr_offset_new(name, gensym(type), 0, get, set, (long)offset));
}

// The view attributes follow the tree: setting them from outside does nothing.
t_err refuse_set(t_object *x, void *attr, long ac, t_atom *av)
{
    // Returning 0 reports success, so a write to a view attribute such as nodename raises no error
    // while the field keeps its value.
    return 0;
}

void add_view_attr(t_class *c, const char *name, const char *type, size_t offset)
{
    add_attr(c, name, type, nullptr, (method)refuse_set, offset);
}

t_class *make_class(const char *name, method mnew, method mfree, long size)
{
    return class_new(name, mnew, mfree, size, nullptr, 0);
}

// The slot has to be filled before the first object is made, because the constructors pass it to
// object_alloc.
void register_class(t_class *c, t_class **slot)
{
    class_register(gensym("nobox"), c);
    *slot = c;
}

// Text, comment and CDATA constructors share this body and differ just in class and type symbol. A
// failed allocation comes back as null, with no set-up tried.
t_xmltree_charnode *new_charnode(t_class *c, t_symbol *type)
{
    auto *x = (t_xmltree_charnode *)object_alloc(c);
    if (x)
        xmltree_charnode_new(x, type);
    return x;
}

void *make_node(t_symbol *classname)
{
    // The symbol is looked up on the first call and kept, so later nodes skip the lookup.
    static t_symbol *const nobox = gensym("nobox");
    return object_new(nobox, classname);
}

t_xmltree_charnode *create_charnode(t_xmltree_document *x, t_symbol *classname, const char *data)
{
    auto *n = (t_xmltree_charnode *)make_node(classname);
    if (!n)
        return nullptr;
    n->node.ownerdocument = x;
    // With null data the node stays as its constructor left it, with no block. An empty string
    // gives it a block holding just the closing zero; length is 0 in both cases.
    if (data)
        xmltree_charnode_appenddata(n, data);
    return n;
}

// Symbols are unique per spelling, so comparing pointers is enough. The match is exact: a name in
// other letter case is a different symbol and counts as unknown, and so does null.
bool known_encoding(t_symbol *e)
{
    const XmltreeSymbols &s = xmltree_symbols();
    return e == s.utf8 || e == s.utf16 || e == s.latin1 || e == s.ascii;
}

void init_document_class()
{
    t_class *c = make_class("xmltree_document", (method)xmltree_document_new, (method)xmltree_document_free,
                            sizeof(t_xmltree_document));
    // ATOMTYPE_GIMME hands read and write their message arguments as a list of atoms. The
    // ATOMTYPE_CANT methods below take C pointers that a typed message can't supply, so they are
    // for calls from code, which must pass exactly the arguments of the function.
    class_addmethod(c, (method)xmltree_document_read, "read", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)xmltree_document_write, "write", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)xmltree_document_createelement, "createelement", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_document_createtextnode, "createtextnode", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_document_createcomment, "createcomment", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_document_createcdatasection, "createcdatasection", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_document_createheader, "createheader", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_document_createprocessinginstruction, "createprocessinginstruction",
                    ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_document_createattribute, "createattribute", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_document_getelementsbytagname, "getelementsbytagname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_document_print, "print", 0);
    class_addmethod(c, (method)xmltree_document_read_frombuffer, "readbuffer", ATOMTYPE_CANT, 0);
    xmltree_node_addinterface(c);
    // Unlike the view attributes this one has a working setter, so the name can be changed from
    // outside.
    add_attr(c, "filename", "symbol", nullptr, (method)xmltree_document_filename,
             offsetof(t_xmltree_document, filename));
    register_class(c, &g_xmltree_document_class);
}

void init_element_class()
{
    t_class *c = make_class("xmltree_element", (method)xmltree_element_new, (method)xmltree_element_free,
                            sizeof(t_xmltree_element));
    class_addmethod(c, (method)xmltree_element_getattribute, "getattribute", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_element_setattribute, "setattribute", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_element_removeattribute, "removeattribute", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_element_getattributenode, "getattributenode", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_element_setattributenode, "setattributenode", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_element_removeattributenode, "removeattributenode", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_element_getelementsbytagname, "getelementsbytagname", ATOMTYPE_CANT, 0);
    xmltree_node_addinterface(c);
    // The attribute tagname reads the same field as nodename from the node interface, so the two
    // can't differ.
    add_view_attr(c, "tagname", "symbol", offsetof(t_xmltree_node, name));
    register_class(c, &g_xmltree_element_class);
}

void init_attribute_class()
{
    t_class *c = make_class("xmltree_attribute", (method)xmltree_attribute_new, (method)xmltree_attribute_free,
                            sizeof(t_xmltree_attribute));
    xmltree_node_addinterface(c);
    add_view_attr(c, "name", "symbol", offsetof(t_xmltree_node, name));
    // Both accessors are null, so refuse_set does not guard this field as it does the view
    // attributes.
    add_attr(c, "specified", "long", nullptr, nullptr, offsetof(t_xmltree_attribute, specified));
    register_class(c, &g_xmltree_attribute_class);
}

// One object size serves all three classes, because text, comment and CDATA nodes share the struct
// t_xmltree_charnode. A null split leaves the class without a splittext method, as for comments.
void init_charnode_class(const char *name, method mnew, method mfree, method split, t_class **slot)
{
    t_class *c = make_class(name, mnew, mfree, sizeof(t_xmltree_charnode));
    if (split)
        class_addmethod(c, split, "splittext", ATOMTYPE_CANT, 0);
    xmltree_charnode_addinterface(c);
    register_class(c, slot);
}

} // namespace

const XmltreeSymbols &xmltree_symbols(void)
{
    // The values fill the members of XmltreeSymbols by position, so a new symbol has to go at the
    // same place in both. The table is built on the first call, and later calls return the same
    // one.
    static const XmltreeSymbols s = {gensym("document"), gensym("element"),  gensym("attribute"),
                                     gensym("text"),     gensym("comment"),  gensym("cdata"),
                                     gensym(""),         gensym("utf-8"),    gensym("utf-16"),
                                     gensym("iso-8859-1"), gensym("us-ascii")};
    return s;
}

// The init functions call this before register_class, so a class is complete when it is
// registered. The offsets are those of t_xmltree_node, which is why a class using this interface
// needs that struct at the start of its objects.
void xmltree_node_addinterface(t_class *c)
{
    if (!c)
        return;
    // Reads and writes of nodevalue go through functions instead of straight to the field, so a
    // write can do more than store atoms.
    class_addattr(c, (t_object *)attr_offset_new("nodevalue", gensym("atom"), 0, (method)xmltree_node_getnodevalue,
                                                 (method)xmltree_node_nodevalue, offsetof(t_xmltree_node, atoms)));
    add_view_attr(c, "nodename", "symbol", offsetof(t_xmltree_node, name));
    add_view_attr(c, "nodetype", "symbol", offsetof(t_xmltree_node, nodetype));
    add_view_attr(c, "parentnode", "object", offsetof(t_xmltree_node, parentnode));
    add_view_attr(c, "childnodes", "object", offsetof(t_xmltree_node, childnodes));
    add_view_attr(c, "firstchild", "object", offsetof(t_xmltree_node, firstchild));
    add_view_attr(c, "lastchild", "object", offsetof(t_xmltree_node, lastchild));
    add_view_attr(c, "previoussibling", "object", offsetof(t_xmltree_node, previoussibling));
    add_view_attr(c, "nextsibling", "object", offsetof(t_xmltree_node, nextsibling));
    add_view_attr(c, "attributes", "object", offsetof(t_xmltree_node, attributes));
    add_view_attr(c, "ownerdocument", "object", offsetof(t_xmltree_node, ownerdocument));
    class_addmethod(c, (method)xmltree_node_insertbefore, "insertbefore", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_node_replacechild, "replacechild", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_node_removechild, "removechild", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_node_appendchild, "appendchild", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_node_haschildnodes, "haschildnodes", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_node_clonenode, "clonenode", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_node_removeallchildren, "removeallchildren", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_node_setnodevalasstring, "setnodevalueasstring", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_node_getnodevalasstring, "getnodevalueasstring", ATOMTYPE_CANT, 0);
    // These two names lead to the same functions as the nodevalue attribute, so a change to either
    // function affects both routes. Called this way, they still expect the attribute argument in
    // second place.
    class_addmethod(c, (method)xmltree_node_nodevalue, "setnodevalueasatoms", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_node_getnodevalue, "getnodevalueasatoms", ATOMTYPE_CANT, 0);
}

void xmltree_charnode_addinterface(t_class *c)
{
    if (!c)
        return;
    xmltree_node_addinterface(c);
    // Length is read-only from outside because it has to match the block in data; the edit methods
    // below are the way to change it.
    add_view_attr(c, "length", "long", offsetof(t_xmltree_charnode, length));
    class_addmethod(c, (method)xmltree_charnode_substringdata, "substringdata", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_charnode_appenddata, "appenddata", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_charnode_insertdata, "insertdata", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_charnode_deletedata, "deletedata", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)xmltree_charnode_replacedata, "replacedata", ATOMTYPE_CANT, 0);
}

void xmltree_init(void)
{
    // The document class is registered first, so its pointer tells whether an earlier call has
    // been here. A second call returns without registering the classes again.
    if (g_xmltree_document_class)
        return;
    // Calling this for its side effect builds the symbol table before the first constructor needs
    // it.
    xmltree_symbols();
    init_document_class();
    init_element_class();
    init_attribute_class();
    init_charnode_class("xmltree_text", (method)xmltree_text_new, (method)xmltree_text_free,
                        (method)xmltree_text_splittext, &g_xmltree_text_class);
    init_charnode_class("xmltree_comment", (method)xmltree_comment_new, (method)xmltree_comment_free, nullptr,
                        &g_xmltree_comment_class);
    init_charnode_class("xmltree_cdata", (method)xmltree_cdata_new, (method)xmltree_cdata_free,
                        (method)xmltree_cdata_splittext, &g_xmltree_cdata_class);
}

t_xmltree_document *xmltree_document_new(void)
{
    auto *x = (t_xmltree_document *)object_alloc(g_xmltree_document_class);
    if (!x)
        return nullptr;
    const XmltreeSymbols &s = xmltree_symbols();
    // The node part is set up before the document's own fields, and xmltree_document_free goes the
    // other way round: first the converter, then the node.
    xmltree_node_new(&x->node, s.document);
    x->filename = s.empty;
    x->path = 0;
    x->currentnode = nullptr;
    x->depth = 0;
    x->header = 0;
    // A new document has an encoding even while header is 0, so code reading the field finds a
    // symbol, not null.
    x->encoding = s.utf8;
    x->pi = 0;
    x->pitarget = x->pidata = s.empty;
    x->converter = nullptr;
    return x;
}

void xmltree_document_free(t_xmltree_document *x)
{
    if (!x)
        return;
    // The document owns its converter and frees it here. The pointer is cleared at once, so
    // nothing run by xmltree_node_free can reach the freed object through it.
    if (x->converter)
        object_free(x->converter);
    x->converter = nullptr;
    xmltree_node_free(&x->node);
}

t_xmltree_element *xmltree_element_new(void)
{
    auto *x = (t_xmltree_element *)object_alloc(g_xmltree_element_class);
    if (x)
        xmltree_node_new(&x->node, xmltree_symbols().element);
    return x;
}

void xmltree_element_free(t_xmltree_element *x)
{
    // The address of the node part is taken just for a real element; a null element is passed on
    // as a null node.
    xmltree_node_free(x ? &x->node : nullptr);
}

t_xmltree_attribute *xmltree_attribute_new(void)
{
    auto *x = (t_xmltree_attribute *)object_alloc(g_xmltree_attribute_class);
    if (x) {
        xmltree_node_new(&x->node, xmltree_symbols().attribute);
        // The factory method leaves this at 0 too, so a caller wanting another value has to set it
        // afterwards.
        x->specified = 0;
    }
    return x;
}

void xmltree_attribute_free(t_xmltree_attribute *x)
{
    xmltree_node_free(x ? &x->node : nullptr);
}

t_xmltree_text *xmltree_text_new(void)
{
    // The type symbol passed here becomes the node's name as well, through xmltree_charnode_new.
    return new_charnode(g_xmltree_text_class, xmltree_symbols().text);
}

void xmltree_text_free(t_xmltree_text *x)
{
    xmltree_charnode_free(x);
}

t_xmltree_comment *xmltree_comment_new(void)
{
    return new_charnode(g_xmltree_comment_class, xmltree_symbols().comment);
}

void xmltree_comment_free(t_xmltree_comment *x)
{
    xmltree_charnode_free(x);
}

t_xmltree_cdata *xmltree_cdata_new(void)
{
    return new_charnode(g_xmltree_cdata_class, xmltree_symbols().cdata);
}

void xmltree_cdata_free(t_xmltree_cdata *x)
{
    xmltree_charnode_free(x);
}

// The element comes back with its owner set but belongs to no parent yet; the caller has to insert
// it. A null tagname becomes the empty symbol, so the name is a valid symbol either way.
t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname)
{
    static t_symbol *const classname = gensym("xmltree_element");
    auto *e = (t_xmltree_element *)make_node(classname);
    if (e) {
        e->node.name = tagname ? tagname : xmltree_symbols().empty;
        e->node.ownerdocument = x;
    }
    return e;
}

// The new attribute is not yet in an element's list. xmltree_element_setattributenode puts it
// there, and until then the caller has to keep hold of it.
t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name)
{
    static t_symbol *const classname = gensym("xmltree_attribute");
    auto *a = (t_xmltree_attribute *)make_node(classname);
    if (a) {
        a->node.name = name ? name : xmltree_symbols().empty;
        a->node.ownerdocument = x;
    }
    return a;
}

t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *data)
{
    // This string has to equal the name given to xmltree_init's registration, or object_new finds
    // no such class.
    static t_symbol *const classname = gensym("xmltree_text");
    return create_charnode(x, classname, data);
}

t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *data)
{
    static t_symbol *const classname = gensym("xmltree_comment");
    return create_charnode(x, classname, data);
}

t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *data)
{
    static t_symbol *const classname = gensym("xmltree_cdata");
    return create_charnode(x, classname, data);
}

void xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding)
{
    if (!x)
        return;
    // An unknown or null encoding switches the declaration off and falls back to UTF-8, even if an
    // earlier call had set a known one. With "us-ascii" the result is header 1 and that symbol;
    // with "koi8-r" it is header 0 and UTF-8.
    bool known = known_encoding(encoding);
    x->header = known ? 1 : 0;
    x->encoding = known ? encoding : xmltree_symbols().utf8;
}

void xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target, t_symbol *data)
{
    if (!x)
        return;
    // There is room for one instruction per document: a second call replaces target and data of
    // the first.
    x->pi = 1;
    x->pitarget = target ? target : xmltree_symbols().empty;
    x->pidata = data ? data : xmltree_symbols().empty;
}

t_err xmltree_document_filename(t_xmltree_document *x, void *attr, long ac, t_atom *av)
{
    // Just the first atom counts. A call without atoms clears the name to the empty symbol.
    if (x)
        x->filename = ac > 0 && av ? atom_getsym(av) : xmltree_symbols().empty;
    return 0;
}
