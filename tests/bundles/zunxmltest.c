/* XML trees as a plug-in uses them, built as the external bundle
   zunxmltest.zno against the API stub library only. Its box "zunxmltest
   FOLDER", on bang, builds a small tree through API group 20, writes it to
   FOLDER/tree.xml, reads that file into a second document and posts the
   second document's "print", then "zunxmltest: done". */
#include "core/kernel/kernel.h"
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_io.h"

#include <stdio.h>

typedef struct _zunxmltest {
    t_object ob;
    t_symbol *folder;
} t_zunxmltest;

static t_class *s_zunxmltest_class;

static void *zunxmltest_new(t_symbol *s, long ac, t_atom *av)
{
    t_zunxmltest *x = (t_zunxmltest *)object_alloc(s_zunxmltest_class);
    (void)s;
    if (x)
        x->folder = ac > 0 ? atom_getsym(av) : gensym("");
    return x;
}

static t_xmltree_document *build_tree(void)
{
    t_xmltree_document *doc = xmltree_document_new();
    t_xmltree_element *root = xmltree_document_createelement(doc, gensym("patch"));
    t_xmltree_element *box = xmltree_document_createelement(doc, gensym("box"));
    t_xmltree_text *text = xmltree_document_createtextnode(doc, "metro 100");
    xmltree_document_createheader(doc, gensym("utf-8"));
    xmltree_node_appendchild(&doc->node, &root->node);
    xmltree_node_appendchild(&root->node, &box->node);
    xmltree_node_appendchild(&box->node, &text->node);
    xmltree_element_setattribute_long(box, gensym("id"), 7);
    xmltree_element_setattribute_sym(box, gensym("class"), gensym("newobj"));
    xmltree_node_appendchild(&root->node, &xmltree_document_createcomment(doc, "end")->node);
    return doc;
}

static void zunxmltest_bang(t_zunxmltest *x)
{
    char path[2048];
    t_atom file;
    t_xmltree_document *doc = build_tree(), *back = xmltree_document_new();
    snprintf(path, sizeof path, "%s/tree.xml", x->folder->s_name);
    atom_setsym(&file, gensym(path));
    xmltree_document_write(doc, NULL, 1, &file);
    if (xmltree_document_read(back, NULL, 1, &file) != 0)
        post("zunxmltest: could not read %s", path);
    xmltree_document_print(back);
    object_free(back);
    object_free(doc);
    post("zunxmltest: done");
}

int main(void)
{
    t_class *c = class_new("zunxmltest", (method)zunxmltest_new, NULL, sizeof(t_zunxmltest), NULL,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunxmltest_bang, "bang", 0);
    class_register(gensym("box"), c);
    s_zunxmltest_class = c;
    return 0;
}
