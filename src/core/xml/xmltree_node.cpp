// The node part of every XML tree node: its set-up and teardown, and the
// child-list edits (append, insert, replace, remove) that keep sibling
// links, parents, owner documents and first and last child consistent.
// Teardown of a subtree is iterative, so deep nesting cannot exhaust the stack.
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_internal.h"

#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/critical.h"

namespace {

// Holds the global critical region for one edit.
struct GlobalRegion {
    GlobalRegion() { critical_enter(0); }
    ~GlobalRegion() { critical_exit(0); }
    GlobalRegion(const GlobalRegion &) = delete;
    GlobalRegion &operator=(const GlobalRegion &) = delete;
};

t_linklist *child_list(t_xmltree_node *x)
{
    if (!x->childnodes)
        x->childnodes = linklist_new();
    return x->childnodes;
}

t_xmltree_document *owner_for_children(t_xmltree_node *x)
{
    return x->ownerdocument ? x->ownerdocument : (t_xmltree_document *)x;
}

// Sets the child's siblings from its neighbours at index, and theirs to it.
void link_at(t_xmltree_node *x, t_xmltree_node *child, long index)
{
    t_linklist *list = x->childnodes;
    auto *prev = index > 0 ? (t_xmltree_node *)linklist_getindex(list, index - 1) : nullptr;
    auto *next = (t_xmltree_node *)linklist_getindex(list, index + 1);
    child->previoussibling = prev;
    child->nextsibling = next;
    if (prev)
        prev->nextsibling = child;
    if (next)
        next->previoussibling = child;
    child->parentnode = x;
    child->ownerdocument = owner_for_children(x);
}

void refresh_ends(t_xmltree_node *x)
{
    x->firstchild = (t_xmltree_node *)linklist_getindex(x->childnodes, 0);
    void *last = nullptr;
    linklist_last(x->childnodes, &last);
    x->lastchild = (t_xmltree_node *)last;
}

void unlink_siblings(t_xmltree_node *child)
{
    if (child->previoussibling)
        child->previoussibling->nextsibling = child->nextsibling;
    if (child->nextsibling)
        child->nextsibling->previoussibling = child->previoussibling;
    child->previoussibling = child->nextsibling = nullptr;
    child->parentnode = nullptr;
}

// The child list of a node whose children are gone (its items freed).
void drop_child_list(t_xmltree_node *x)
{
    if (x->childnodes)
        linklist_chuck(x->childnodes);
    x->childnodes = nullptr;
    x->firstchild = x->lastchild = nullptr;
}

// Frees every descendant of x, each once it holds no children of its own,
// so no free recurses; only the path down from x is kept. The walk follows
// the sibling links, which mirror the child lists, from the last node in
// document order to the first: the memory goes back in the reverse of the
// order a parse took it, so the next tree built takes it again in address
// order rather than scattered, which is most of the cost of a large tree.
void free_descendants(t_xmltree_node *x)
{
    if (!x->lastchild) {
        drop_child_list(x);
        return;
    }
    std::vector<t_xmltree_node *> above{x};   // the ancestors of n, x first
    t_xmltree_node *n = x->lastchild;
    while (n) {
        if (n->lastchild) {
            above.push_back(n);
            n = n->lastchild;
            continue;
        }
        t_xmltree_node *prev = n->previoussibling;
        t_xmltree_node *parent = above.back();
        parent->lastchild = prev;
        drop_child_list(n);
        object_free(n);
        if (prev) {
            prev->nextsibling = nullptr;
            n = prev;
            continue;
        }
        drop_child_list(parent);
        above.pop_back();
        n = above.empty() ? nullptr : parent;
    }
}

} // namespace

std::vector<t_xmltree_node *> xmltree_list_items(t_linklist *list)
{
    std::vector<t_xmltree_node *> items((size_t)linklist_getsize(list));
    if (!items.empty())
        items.resize((size_t)linklist_makearray(list, (void **)items.data(), (long)items.size()));
    return items;
}

bool xmltree_node_ischarnode(const t_xmltree_node *x)
{
    const XmltreeSymbols &s = xmltree_symbols();
    return x && (x->nodetype == s.text || x->nodetype == s.comment || x->nodetype == s.cdata);
}

void xmltree_node_new(t_xmltree_node *x, t_symbol *type)
{
    if (!x)
        return;
    x->name = xmltree_symbols().empty;
    x->atoms = nullptr;
    x->atomcount = 0;
    x->text = nullptr;
    x->nodetype = type ? type : xmltree_symbols().empty;
    x->parentnode = x->firstchild = x->lastchild = nullptr;
    x->previoussibling = x->nextsibling = nullptr;
    x->childnodes = x->attributes = nullptr;
    x->ownerdocument = nullptr;
    x->valuekind = 0;
}

void xmltree_node_free(t_xmltree_node *x)
{
    if (!x)
        return;
    free_descendants(x);
    if (x->attributes)
        object_free(x->attributes);
    xmltree_node_nodevalue_clear(x);
    xmltree_node_new(x, nullptr);
}

void xmltree_node_link_last(t_xmltree_node *x, t_xmltree_node *child)
{
    t_xmltree_node *prev = x->lastchild;
    linklist_append(child_list(x), child);
    child->previoussibling = prev;
    child->nextsibling = nullptr;
    if (prev)
        prev->nextsibling = child;
    child->parentnode = x;
    child->ownerdocument = owner_for_children(x);
    if (!x->firstchild)
        x->firstchild = child;
    x->lastchild = child;
}

long xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child)
{
    if (!x || !child || !child_list(x))
        return -1;
    GlobalRegion region;
    xmltree_node_link_last(x, child);
    return 0;
}

long xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *refchild)
{
    if (!x || !newchild || !child_list(x))
        return -1;
    GlobalRegion region;
    long index = refchild ? linklist_objptr2index(x->childnodes, refchild) : -1;
    if (index < 0)
        index = 0;
    index = linklist_insertindex(x->childnodes, newchild, index);
    link_at(x, newchild, index);
    refresh_ends(x);
    return 0;
}

long xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild)
{
    if (!x || !x->childnodes || !oldchild)
        return -1;
    if (!newchild)
        return -1;
    GlobalRegion region;
    long index = linklist_objptr2index(x->childnodes, oldchild);
    if (index < 0)
        return 0;
    linklist_substitute(x->childnodes, oldchild, newchild);
    unlink_siblings(oldchild);
    link_at(x, newchild, index);
    object_free(oldchild);
    refresh_ends(x);
    return 0;
}

long xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child)
{
    if (!x || !x->childnodes || !child)
        return -1;
    GlobalRegion region;
    if (linklist_chuckobject(x->childnodes, child) < 0)
        return 0;
    unlink_siblings(child);
    object_free(child);
    refresh_ends(x);
    return 0;
}

long xmltree_node_haschildnodes(t_xmltree_node *x)
{
    return x && linklist_getsize(x->childnodes) > 0 ? 1 : 0;
}

long xmltree_node_clonenode(t_xmltree_node *x)
{
    return 0;
}

long xmltree_node_removeallchildren(t_xmltree_node *x)
{
    if (!x)
        return 0;
    GlobalRegion region;
    free_descendants(x);
    return 0;
}
