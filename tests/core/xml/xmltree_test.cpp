// The XML document model: placement and sibling links, removal, owner
// documents, values and their buffer protocols, character data, attributes,
// search order and the operations that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/xml/xmltree.h"

namespace {

// Each test gets a fresh document from the member initializer, and TearDown frees it along with
// whatever tree the test has hung under it. A node the test creates but leaves without a parent is
// outside that tree, so the test frees it itself, as several do at their end.
class Xmltree : public ::testing::Test {
protected:
    void TearDown() override { object_free(doc); }

    // The element belongs to doc from the start but has no parent yet. What comes back is the
    // address of the node embedded in the element, which the tests cast back to t_xmltree_element
    // when they need attributes.
    t_xmltree_node *element(const char *name)
    {
        return &xmltree_document_createelement(doc, gensym(name))->node;
    }
    t_xmltree_node *child(t_xmltree_node *parent, const char *name)
    {
        t_xmltree_node *n = element(name);
        xmltree_node_appendchild(parent, n);
        return n;
    }
    static std::vector<std::string> names(t_linklist *list)
    {
        std::vector<std::string> out;
        for (long i = 0; i < linklist_getsize(list); i++)
            out.push_back(((t_xmltree_node *)linklist_getindex(list, i))->name->s_name);
        return out;
    }
    // Starting from a size of 0 and a null pointer makes the getter allocate the string, which is
    // then the caller's to release. The text is copied into a std::string before sysmem_freeptr,
    // so nothing returned points into the freed buffer.
    static std::string text_of(t_xmltree_node *n)
    {
        long size = 0;
        char *s = nullptr;
        xmltree_node_getnodevalasstring(n, &size, &s);
        std::string out = s;
        sysmem_freeptr(s);
        return out;
    }

    t_xmltree_document *doc = xmltree_document_new();
};

TEST_F(Xmltree, InsertWithMissingOrForeignReferencePutsTheChildFirst)
{
    t_xmltree_node *root = child(&doc->node, "root");
    t_xmltree_node *a = child(root, "a");
    t_xmltree_node *stranger = element("stranger");
    // The two references cover null and a node that exists but is not a child of root. The second
    // pass runs on the list the first one left, so its new node goes ahead of the earlier "first",
    // not directly ahead of a.
    for (t_xmltree_node *ref : {(t_xmltree_node *)nullptr, stranger}) {
        t_xmltree_node *first = element("first");
        ASSERT_EQ(0, xmltree_node_insertbefore(root, first, ref));
        EXPECT_EQ(first, root->firstchild);
        // Going forward one link and back again catches an insertion that sets nextsibling on the
        // new node but leaves the old first child's previoussibling at null.
        EXPECT_EQ(root->firstchild->nextsibling->previoussibling, first);
        EXPECT_EQ(nullptr, first->previoussibling);
        EXPECT_EQ(a, root->lastchild);
    }
    // The stranger served as a reference and was not placed, so freeing doc would not reach it.
    object_free(stranger);
}

TEST_F(Xmltree, SiblingsLinkBothWaysAndRemovalRelinksAndFreesTheSubtree)
{
    t_xmltree_node *root = child(&doc->node, "root");
    t_xmltree_node *a = child(root, "a");
    EXPECT_EQ(a, root->firstchild);
    EXPECT_EQ(a, root->lastchild);
    EXPECT_EQ(nullptr, a->previoussibling);
    EXPECT_EQ(nullptr, a->nextsibling);
    t_xmltree_node *b = child(root, "b");
    t_xmltree_node *c = child(root, "c");
    EXPECT_EQ(b, a->nextsibling);
    EXPECT_EQ(a, b->previoussibling);
    // A subtree of several levels and siblings, with attributes and text.
    t_xmltree_node *grandchild = child(b, "g");
    // Braced initializers run left to right, so g exists before its children are made. The result
    // is b holding g (with gg1 and gg2) and g2. The text node is last in the array and gets its
    // parent, g2, in the next statement.
    t_xmltree_node *inner[] = {grandchild, child(grandchild, "gg1"), child(grandchild, "gg2"), child(b, "g2"),
                               &xmltree_document_createtextnode(doc, "t")->node};
    xmltree_node_appendchild(inner[3], inner[4]);
    xmltree_element_setattribute_long((t_xmltree_element *)b, gensym("n"), 1);
    xmltree_element_setattribute_long((t_xmltree_element *)inner[1], gensym("m"), 2);
    // The attribute's address is taken while the tree is intact, since after the removal there is
    // no element left to ask for it.
    t_xmltree_attribute *attr = xmltree_element_getattributenode((t_xmltree_element *)inner[1], gensym("m"));
    // Removing a child also frees it with everything below it. From here on b, the inner nodes and
    // attr are just addresses to hand to object_isalive and must not be dereferenced.
    xmltree_node_removechild(root, b);
    EXPECT_EQ(c, a->nextsibling);
    EXPECT_EQ(a, c->previoussibling);
    EXPECT_FALSE(object_isalive(b));
    for (t_xmltree_node *n : inner)
        EXPECT_FALSE(object_isalive(n)) << n;
    EXPECT_FALSE(object_isalive(attr));
    EXPECT_EQ(2, linklist_getsize(root->childnodes));
}

TEST_F(Xmltree, ReplacingTakesThePositionAndFreesTheOldChild)
{
    t_xmltree_node *root = child(&doc->node, "root");
    t_xmltree_node *a = child(root, "a");
    t_xmltree_node *b = child(root, "b");
    t_xmltree_node *c = child(root, "c");
    t_xmltree_node *n = element("n");
    // The old child is freed by the replacement, so b is not to be used or freed afterwards. The
    // order goes from a, b, c to a, n, c, with both neighbours relinked.
    ASSERT_EQ(0, xmltree_node_replacechild(root, n, b));
    EXPECT_FALSE(object_isalive(b));
    EXPECT_EQ(n, a->nextsibling);
    EXPECT_EQ(c, n->nextsibling);
    EXPECT_EQ(root, n->parentnode);
    t_xmltree_node *last = element("last");
    // Replacing the child at the end is a case of its own, because the parent's lastchild has to
    // move to the new node as well.
    ASSERT_EQ(0, xmltree_node_replacechild(root, last, c));
    EXPECT_EQ(last, root->lastchild);
}

TEST_F(Xmltree, OwnerDocumentFollowsTheParent)
{
    t_xmltree_document *other = xmltree_document_new();
    struct Case {
        // The three ways of placing a node share one signature, so the same checks run for each.
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer.
        const char *how;
        long (*place)(t_xmltree_node *, t_xmltree_node *);
    } cases[] = {
        {"append", xmltree_node_appendchild},
        {"insert", [](t_xmltree_node *p, t_xmltree_node *c) { return xmltree_node_insertbefore(p, c, nullptr); }},
        {"replace",
         [](t_xmltree_node *p, t_xmltree_node *c) {
             // A throwaway child, made with no document at all, gives the replace case something
             // to replace. It is freed by xmltree_node_replacechild, so the lambda leaves nothing
             // behind.
             t_xmltree_element *old = xmltree_document_createelement(nullptr, gensym("old"));
             xmltree_node_appendchild(p, &old->node);
             return xmltree_node_replacechild(p, c, &old->node);
         }},
    };
    for (const Case &k : cases) {
        t_xmltree_node *top = &xmltree_document_createelement(other, gensym("top"))->node;
        ASSERT_EQ(0, k.place(&doc->node, top)) << k.how;
        EXPECT_EQ(doc, top->ownerdocument) << k.how;
        // The inner element is also made by the other document, but its new parent is top, not the
        // document node. It must end up owned by doc because top already is, which shows that the
        // owner is taken from the parent at any depth.
        t_xmltree_node *inner = &xmltree_document_createelement(other, gensym("inner"))->node;
        ASSERT_EQ(0, k.place(top, inner)) << k.how;
        EXPECT_EQ(doc, inner->ownerdocument) << k.how;
    }
    // By now all nodes made through the other document sit in doc's tree, so freeing it must leave
    // them alone. TearDown frees them with doc.
    object_free(other);
}

TEST_F(Xmltree, ValuesConvertBetweenTextAndAtoms)
{
    t_xmltree_node *n = element("v");
    // The text is split at spaces and each word gets the type it reads as: 1 becomes a long, 2.5 a
    // float and foo a symbol.
    xmltree_node_setnodevalasstring(n, "1 2.5 foo");
    long ac = 0;
    t_atom *av = nullptr;
    xmltree_node_getnodevalue(n, nullptr, &ac, &av);
    ASSERT_EQ(3, ac);
    EXPECT_EQ(ATOMTYPE_LONG, av[0].a_type);
    EXPECT_EQ(1, atom_getlong(&av[0]));
    EXPECT_EQ(ATOMTYPE_FLOAT, av[1].a_type);
    EXPECT_FLOAT_EQ(2.5f, (float)atom_getfloat(&av[1]));
    EXPECT_EQ(gensym("foo"), atom_getsym(&av[2]));
    sysmem_freeptr(av);

    t_atom two[2];
    atom_setlong(&two[0], 2);
    // A whole-numbered float is written with its point, "2.", which keeps it apart from the long 2
    // beside it.
    atom_setfloat(&two[1], 2.0);
    xmltree_node_nodevalue(n, nullptr, 2, two);
    EXPECT_EQ("2 2.", text_of(n));
    object_free(n);
}

TEST_F(Xmltree, CallerBuffersReceiveAtMostTheirRoom)
{
    t_xmltree_node *n = element("v");
    t_atom_long five[] = {1, 2, 3, 4, 5};
    xmltree_node_nodevalue_long_array(n, 5, five);
    t_atom buf[2];
    // The count works in both directions: it goes in as the room in buf and comes out as the
    // number of atoms written. With five values and room for two, it comes back as 2.
    long ac = 2;
    t_atom *av = buf;
    xmltree_node_getnodevalue(n, nullptr, &ac, &av);
    EXPECT_EQ(2, ac);
    EXPECT_EQ(2, atom_getlong(&buf[1]));
    t_atom_long got[2] = {0, 0};
    // Unlike the atom getter, this one returns how many values the node holds, here 5, while
    // copying no more than the 2 there is room for. A caller can compare the result with its room
    // to see that values were left out.
    EXPECT_EQ(5, xmltree_node_getnodevalue_long_array(n, 2, got));
    EXPECT_EQ(2, got[1]);
    char small[4];
    // The size includes the terminating zero. Of "1 2 3 4 5", four bytes can take "1 2" and its
    // terminator, and the string is still properly ended.
    long size = sizeof small;
    char *s = small;
    xmltree_node_getnodevalasstring(n, &size, &s);
    EXPECT_STREQ("1 2", small);
    EXPECT_EQ(4, size);
    object_free(n);
}

TEST_F(Xmltree, LongValuesGrowRatherThanBeingCut)
{
    t_xmltree_node *n = element("v");
    std::string text;
    // The numbers 0 to 2999, each with a space, make 13890 characters, enough to go past a modest
    // fixed buffer in either direction of the conversion.
    for (int i = 0; i < 3000; i++)
        text += std::to_string(i) + " ";
    xmltree_node_setnodevalasstring(n, text.c_str());
    std::vector<t_atom_long> all(3000);
    EXPECT_EQ(3000, xmltree_node_getnodevalue_long_array(n, 3000, all.data()));
    EXPECT_EQ(2999, all[2999]);
    xmltree_node_nodevalue_long_array(n, 3000, all.data());
    // Values written from an array are joined by single spaces with none at the end, so the
    // trailing space of the built text is cut off before comparing.
    EXPECT_EQ(text.substr(0, text.size() - 1), text_of(n));
    object_free(n);
}

TEST_F(Xmltree, CharacterDataEditsByOffsetAndCount)
{
    // Offsets below 0 count as 0, so deleting 1 at -3 takes the "a". Counts that run past the end
    // are clipped: 10 from offset 4 reaches just "ef". A negative count selects nothing, and
    // inserting at 99 appends.
    struct Case {
        const char *op;
        long offset, count;
        const char *expected;
    } cases[] = {
        {"substring", 2, 3, "cde"},   {"substring", 4, 10, "ef"},  {"substring", -5, 2, "ab"},
        {"substring", 1, -1, ""},     {"delete", 1, 2, "adef"},    {"delete", 4, 10, "abcd"},
        {"delete", 1, -1, "abcdef"},  {"delete", -3, 1, "bcdef"},  {"insert", 1, 0, "aXYbcdef"},
        {"insert", 99, 0, "abcdefXY"}, {"replace", 1, 2, "aXYdef"},
    };
    for (const Case &k : cases) {
        t_xmltree_text *t = xmltree_document_createtextnode(doc, "abcdef");
        std::string op = k.op, got;
        if (op == "substring") {
            char *s = xmltree_charnode_substringdata(t, k.offset, k.count);
            got = s;
            sysmem_freeptr(s);
        } else {
            if (op == "delete")
                xmltree_charnode_deletedata(t, k.offset, k.count);
            else if (op == "insert")
                xmltree_charnode_insertdata(t, k.offset, "XY");
            else
                xmltree_charnode_replacedata(t, k.offset, k.count, "XY");
            // Building the string from data and length together checks both: an edit that changed
            // the characters but left the old length would give a wrong string here.
            got = std::string(t->data, (size_t)t->length);
        }
        EXPECT_EQ(k.expected, got) << k.op << " " << k.offset << " " << k.count;
        object_free(t);
    }
    t_xmltree_text *empty = xmltree_document_createtextnode(doc, nullptr);
    // A node created without text answers null, not an empty string, whereas a negative count on
    // existing text gives an empty string that still has to be freed.
    EXPECT_EQ(nullptr, xmltree_charnode_substringdata(empty, 0, 1));
    EXPECT_EQ(gensym("text"), empty->node.name);
    object_free(empty);
}

TEST_F(Xmltree, SetAttributeTellsWhetherItCreatedTheAttribute)
{
    auto *e = (t_xmltree_element *)child(&doc->node, "e");
    // The result tells what happened, not whether it succeeded: -1 means the attribute was
    // created, 0 that an existing one took the new value.
    EXPECT_EQ(-1, xmltree_element_setattribute_long(e, gensym("n"), 7));
    EXPECT_EQ(7, xmltree_element_getattribute_long(e, gensym("n")));
    EXPECT_EQ(0, xmltree_element_setattribute_long(e, gensym("n"), 8));
    EXPECT_EQ(8, xmltree_element_getattribute_long(e, gensym("n")));
    t_xmltree_attribute *other = xmltree_document_createattribute(doc, gensym("m"));
    xmltree_element_setattributenode(e, other);
    t_xmltree_attribute *replacement = xmltree_document_createattribute(doc, gensym("n"));
    xmltree_node_setnodevalasstring(&replacement->node, "9");
    // An attribute node with a name already present displaces the old one and goes to the end of
    // the list. The order changes from n, m to m, n, which is why the replacement is found at
    // index 1 while the count stays 2.
    xmltree_element_setattributenode(e, replacement);
    EXPECT_EQ(2, linklist_getsize(e->node.attributes));
    EXPECT_EQ(replacement, linklist_getindex(e->node.attributes, 1));
    EXPECT_EQ(9, xmltree_element_getattribute_long(e, gensym("n")));
    EXPECT_EQ(0, xmltree_element_removeattribute(e, gensym("m")));
    EXPECT_EQ(-1, xmltree_element_removeattribute(e, gensym("m")));
    EXPECT_EQ(gensym(""), xmltree_element_getattribute_sym(e, gensym("missing")));
}

TEST_F(Xmltree, SearchWalksInDocumentOrderFromTheNodeItself)
{
    t_xmltree_node *root = child(&doc->node, "x");
    t_xmltree_node *a = child(root, "a");
    child(a, "x");
    // The tree is now x holding a and b, each with an x of its own. Document order finds the root
    // first, then the x under a, then the x under b.
    child(child(root, "b"), "x");
    xmltree_node_appendchild(root, &xmltree_document_createtextnode(doc, "t")->node);
    t_linklist *found = xmltree_document_getelementsbytagname(doc, gensym("x"));
    ASSERT_EQ(3, linklist_getsize(found));
    EXPECT_EQ(root, linklist_getindex(found, 0));
    EXPECT_EQ(a->firstchild, linklist_getindex(found, 1));
    // The list refers to the nodes without owning them, so the caller frees the list and the tree
    // stays alive.
    object_free(found);
    EXPECT_TRUE(object_isalive(root));
    found = xmltree_element_getelementsbytagname((t_xmltree_element *)root, gensym("text"));
    EXPECT_EQ(std::vector<std::string>{"text"}, names(found));
    object_free(found);
    // No match gives null instead of an empty list, so a caller has to check before asking for a
    // size.
    EXPECT_EQ(nullptr, xmltree_document_getelementsbytagname(doc, gensym("none")));
}

TEST_F(Xmltree, CloneAndSplitChangeNothing)
{
    t_xmltree_node *root = child(&doc->node, "r");
    t_xmltree_text *t = xmltree_document_createtextnode(doc, "abc");
    t_xmltree_cdata *c = xmltree_document_createcdatasection(doc, "def");
    xmltree_node_appendchild(root, &t->node);
    xmltree_node_appendchild(root, &c->node);
    // Cloning and splitting return 0 and do nothing. The checks below pin that down: still two
    // children, and the text still "abc".
    EXPECT_EQ(0, xmltree_node_clonenode(root));
    EXPECT_EQ(0, xmltree_text_splittext(t));
    EXPECT_EQ(0, xmltree_cdata_splittext(c));
    EXPECT_EQ(2, linklist_getsize(root->childnodes));
    EXPECT_STREQ("abc", t->data);
    EXPECT_EQ(0, xmltree_node_removeallchildren(root));
    EXPECT_EQ(0, xmltree_node_haschildnodes(root));
    EXPECT_EQ(nullptr, root->firstchild);
}

TEST_F(Xmltree, DeepTreesAreFreedWithoutRecursion)
{
    t_xmltree_node *n = &doc->node;
    // Each element goes inside the one before, giving a chain 100000 levels deep. The real trial
    // is TearDown: a free that called itself once per level could run out of stack there, so the
    // test passes by finishing.
    for (int i = 0; i < 100000; i++)
        n = child(n, "d");
    EXPECT_EQ(1, xmltree_node_haschildnodes(&doc->node));
}

TEST_F(Xmltree, HeaderTakesOnlyTheFourEncodings)
{
    for (const char *e : {"utf-8", "utf-16", "iso-8859-1", "us-ascii"}) {
        xmltree_document_createheader(doc, gensym(e));
        EXPECT_EQ(1, doc->header) << e;
        EXPECT_EQ(gensym(e), doc->encoding);
    }
    // Encoding names are matched by exact case. After the loop the header is 1 and the encoding
    // us-ascii, so the 0 and the utf-8 seen next must both come from this rejected call.
    xmltree_document_createheader(doc, gensym("UTF-8"));
    EXPECT_EQ(0, doc->header);
    EXPECT_EQ(gensym("utf-8"), doc->encoding);
}

} // namespace
