// Character data of text, comment and CDATA nodes: byte strings edited by
// offset and count. Every edit builds the new data, stores it with its
// length and frees the old; offsets outside 0 to length clamp.
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_internal.h"

#include <cstring>
#include <string>

#include "core/kernel/memory/sysmem.h"

namespace {

// Insert, delete and replace copy the node's bytes into a std::string through data_of, edit the
// copy and hand it to store, while append builds its block directly. The fields data and length
// change together, and null data counts as an empty string. Each block is one byte longer than
// length, for a closing zero. xmltree_charnode_new has to run first, since the edits read both
// fields.
std::string data_of(const t_xmltree_charnode *x)
{
    return x->data ? std::string(x->data, (size_t)x->length) : std::string();
}

long clamp(long v, long lo, long hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

long store(t_xmltree_charnode *x, const std::string &s)
{
    char *data = sysmem_newptr((long)s.size() + 1);
    // Failing before the old block is touched leaves the node with its former data and length.
    if (!data)
        return -4;
    memcpy(data, s.c_str(), s.size() + 1);
    sysmem_freeptr(x->data);
    x->data = data;
    x->length = (long)s.size();
    return 0;
}

} // namespace

void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *type)
{
    if (!x)
        return;
    xmltree_node_new(&x->node, type);
    x->node.name = x->node.nodetype;
    x->length = 0;
    x->data = nullptr;
}

void xmltree_charnode_free(t_xmltree_charnode *x)
{
    if (!x)
        return;
    sysmem_freeptr(x->data);
    x->data = nullptr;
    x->length = 0;
    xmltree_node_free(&x->node);
}

char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count)
{
    if (!x || !x->data || x->length <= 0)
        return nullptr;
    // The start stops at the last byte, not at length: with 5 bytes, offset 9 and count 3 give
    // offset 4 and count 1.
    offset = clamp(offset, 0, x->length - 1);
    count = clamp(count, 0, x->length - offset);
    char *s = sysmem_newptr(count + 1);
    if (!s)
        return nullptr;
    memcpy(s, x->data + offset, (size_t)count);
    s[count] = 0;
    return s;
}

long xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *s)
{
    if (!x)
        return -1;
    // The parser appends every text run: build the new data in its block.
    size_t old = x->data ? (size_t)x->length : 0, n = s ? strlen(s) : 0;
    char *data = sysmem_newptr((long)(old + n + 1));
    if (!data)
        return -4;
    if (old)
        memcpy(data, x->data, old);
    // Copying n + 1 bytes brings the closing zero along, also when s is null and n is 0.
    memcpy(data + old, s ? s : "", n + 1);
    sysmem_freeptr(x->data);
    x->data = data;
    x->length = (long)(old + n);
    return 0;
}

long xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *s)
{
    if (!x)
        return -1;
    std::string d = data_of(x);
    d.insert((size_t)clamp(offset, 0, x->length), s ? s : "");
    return store(x, d);
}

long xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count)
{
    if (!x)
        return -1;
    if (count < 0)
        return 0;
    std::string d = data_of(x);
    offset = clamp(offset, 0, x->length);
    d.erase((size_t)offset, (size_t)clamp(count, 0, x->length - offset));
    return store(x, d);
}

long xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *s)
{
    // Replacing 3 bytes at 2 in "abcdef" by "XY" goes through "abf" to "abXYf". A negative count
    // deletes nothing, so s is just inserted.
    long r = xmltree_charnode_deletedata(x, offset, count);
    return r ? r : xmltree_charnode_insertdata(x, offset, s);
}

long xmltree_text_splittext(t_xmltree_text *x)
{
    return 0;
}

long xmltree_cdata_splittext(t_xmltree_cdata *x)
{
    return 0;
}
