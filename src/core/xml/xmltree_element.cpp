// Elements and their attribute nodes: lookup by name, setting by atoms or by
// node, removal, the typed attribute accessors, and the search of a subtree
// by tag name in document order (iterative, so deep trees are safe).
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_internal.h"

#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"

namespace {

// An element keeps its attribute nodes in a list made on first use, and lookups compare name
// symbols by pointer. The typed getters copy an attribute's atoms into a vector and convert from
// there; the typed setters build atoms and pass them to xmltree_element_setattribute, which
// changes the node found or creates one and adds it by xmltree_element_setattributenode. That
// method keeps names unique by freeing the node it displaces. The tag search walks child nodes
// with its own stack and doesn't look at attributes.
t_linklist *attribute_list(t_xmltree_element *x)
{
    if (!x->node.attributes)
        x->node.attributes = linklist_new();
    return x->node.attributes;
}

// Adapts the typed comparison to the untyped callback of linklist_findfirst, which stops at the
// first item giving 1.
long attr_match(void *item, void *name)
{
    return xmltree_attr_symcompare((t_xmltree_attribute *)item, (t_symbol *)name);
}

// The attribute's atoms in a new vector; false when there is no such attribute.
bool attribute_atoms(t_xmltree_element *x, t_symbol *name, std::vector<t_atom> &out)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!x || !name || xmltree_element_getattribute(x, name, &ac, &av) != 0)
        return false;
    if (av)
        out.assign(av, av + ac);
    // The array from the getter belongs to this function, and the vector holds its own copy by
    // now.
    sysmem_freeptr(av);
    return true;
}

template <typename T, typename Get>
long get_array(t_xmltree_element *x, t_symbol *name, long max, T *vals, Get get)
{
    std::vector<t_atom> atoms;
    if (!vals || !attribute_atoms(x, name, atoms))
        return 0;
    // At most max values are written, yet the full number of atoms is returned: with 5 atoms and
    // max 3, three slots are filled and the result is 5. Callers must not read past max.
    for (long i = 0; i < max && i < (long)atoms.size(); i++)
        vals[i] = get(&atoms[(size_t)i]);
    return (long)atoms.size();
}

template <typename T, typename Set>
long set_array(t_xmltree_element *x, t_symbol *name, long count, const T *vals, Set set)
{
    if (!x || !name || !vals)
        return -1;
    // A negative count is treated as 0 and sets the attribute to no atoms.
    std::vector<t_atom> atoms((size_t)(count > 0 ? count : 0));
    for (size_t i = 0; i < atoms.size(); i++)
        set(&atoms[i], vals[i]);
    return xmltree_element_setattribute(x, name, (long)atoms.size(), atoms.data());
}

t_symbol *sym_of(const t_atom *a) { return atom_getsym(a); }
t_atom_long long_of(const t_atom *a) { return atom_getlong(a); }
t_atom_float float_of(const t_atom *a) { return (t_atom_float)atom_getfloat(a); }
void set_sym(t_atom *a, t_symbol *s) { atom_setsym(a, s); }
void set_long(t_atom *a, t_atom_long v) { atom_setlong(a, v); }
void set_float(t_atom *a, t_atom_float v) { atom_setfloat(a, v); }

t_linklist *search(t_xmltree_node *top, t_symbol *name)
{
    if (!top || !name)
        return nullptr;
    t_linklist *found = nullptr;
    std::vector<t_xmltree_node *> pending{top};
    while (!pending.empty()) {
        t_xmltree_node *n = pending.back();
        pending.pop_back();
        if (n->name == name) {
            // The list is made at the first hit, so a search without hits returns null, not an
            // empty list.
            if (!found) {
                found = linklist_new();
                linklist_flags(found, ITEMFLAG_KEEP);
            }
            linklist_append(found, n);
        }
        std::vector<t_xmltree_node *> children = xmltree_list_items(n->childnodes);
        // Children go on in reverse so that the first is popped first. For a root with children A
        // and B, A is taken next and its children land above B, so A's whole subtree comes before
        // B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

} // namespace

long xmltree_attr_symcompare(t_xmltree_attribute *x, t_symbol *name)
{
    return x && name && x->node.name == name ? 1 : 0;
}

long xmltree_element_symcompare(t_xmltree_element *x, t_symbol *name)
{
    return x && name && x->node.name == name ? 1 : 0;
}

t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name)
{
    if (!x || !x->node.attributes || !name)
        return nullptr;
    void *found = nullptr;
    linklist_findfirst(x->node.attributes, &found, attr_match, name);
    return (t_xmltree_attribute *)found;
}

long xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, long *ac, t_atom **av)
{
    t_xmltree_attribute *a = xmltree_element_getattributenode(x, name);
    if (!a)
        return -1;
    return xmltree_node_getnodevalue(&a->node, nullptr, ac, av);
}

long xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, long ac, t_atom *av)
{
    if (!x || !attribute_list(x))
        return -1;
    t_xmltree_attribute *a = xmltree_element_getattributenode(x, name);
    // An existing node keeps its identity and just gets a new value, so pointers to it stay valid.
    if (a)
        return xmltree_node_nodevalue(&a->node, nullptr, ac, av);
    a = xmltree_document_createattribute(x->node.ownerdocument, name);
    if (!a)
        return -1;
    xmltree_node_nodevalue(&a->node, nullptr, ac, av);
    xmltree_element_setattributenode(x, a);
    return -1;   // tells the caller the attribute was created
}

long xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name)
{
    t_xmltree_attribute *a = xmltree_element_getattributenode(x, name);
    if (!a)
        return -1;
    // Chucking takes the node off the list without freeing it, so the free has to follow, in this
    // order, or the list would hold a dead pointer.
    linklist_chuckobject(x->node.attributes, a);
    object_free(a);
    return 0;
}

long xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr)
{
    if (!x || !attr || !attribute_list(x))
        return x ? 0 : -1;
    t_xmltree_attribute *old = xmltree_element_getattributenode(x, attr->node.name);
    // Setting a node that is already in place must stop here, or the code below would free the
    // very node being set.
    if (old == attr)
        return 0;
    if (old) {
        linklist_chuckobject(x->node.attributes, old);
        object_free(old);
    }
    // The lookup above can't find a node whose name is null, so this check by pointer keeps such a
    // node from being listed twice.
    if (linklist_objptr2index(x->node.attributes, attr) < 0)
        linklist_append(x->node.attributes, attr);
    // An attribute is reached through its element's list and has no parent node; it takes over the
    // element's document.
    attr->node.parentnode = nullptr;
    attr->node.ownerdocument = x->node.ownerdocument;
    return 0;
}

long xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr)
{
    if (!x || !attr)
        return 0;
    t_xmltree_attribute *a = xmltree_element_getattributenode(x, attr->node.name);
    if (a) {
        linklist_chuckobject(x->node.attributes, a);
        object_free(a);
    }
    return 0;
}

t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name)
{
    std::vector<t_atom> atoms;
    // The atoms are filled by the left side before empty() looks at them. A missing attribute and
    // one without atoms both give the empty symbol.
    return attribute_atoms(x, name, atoms) && !atoms.empty() ? atom_getsym(&atoms[0]) : xmltree_symbols().empty;
}

long xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *s)
{
    return set_array(x, name, 1, &s, set_sym);
}

t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name)
{
    std::vector<t_atom> atoms;
    // A result of 0 can also mean a missing attribute; xmltree_element_getattribute tells the two
    // apart.
    return attribute_atoms(x, name, atoms) && !atoms.empty() ? atom_getlong(&atoms[0]) : 0;
}

long xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long v)
{
    // Returns -1 when the attribute was newly created, as xmltree_element_setattribute does, so
    // that value alone doesn't mean failure.
    return set_array(x, name, 1, &v, set_long);
}

t_atom_float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name)
{
    std::vector<t_atom> atoms;
    return attribute_atoms(x, name, atoms) && !atoms.empty() ? (t_atom_float)atom_getfloat(&atoms[0]) : 0;
}

long xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, t_atom_float v)
{
    return set_array(x, name, 1, &v, set_float);
}

long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name, long max, t_symbol **vals)
{
    return get_array(x, name, max, vals, sym_of);
}

long xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name, long count, t_symbol **vals)
{
    return set_array(x, name, count, vals, set_sym);
}

long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name, long max, t_atom_long *vals)
{
    return get_array(x, name, max, vals, long_of);
}

long xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name, long count, t_atom_long *vals)
{
    return set_array(x, name, count, vals, set_long);
}

long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name, long max, t_atom_float *vals)
{
    return get_array(x, name, max, vals, float_of);
}

long xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name, long count, t_atom_float *vals)
{
    return set_array(x, name, count, vals, set_float);
}

t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *name)
{
    return search(x ? &x->node : nullptr, name);
}

t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *name)
{
    // The element itself is tested too, so it comes first in the result when its own name matches.
    return search(x ? &x->node : nullptr, name);
}
