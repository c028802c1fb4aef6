// What the XML tree's files share: the six classes, the node-type symbols
// and small helpers over child lists. Not offered to plug-ins; may change.
// C++ only.
#pragma once

#include <vector>

#include "core/xml/xmltree.h"

// The classes xmltree_init registers, used by the constructors.
extern t_class *g_xmltree_document_class;
extern t_class *g_xmltree_element_class;
extern t_class *g_xmltree_attribute_class;
extern t_class *g_xmltree_text_class;
extern t_class *g_xmltree_comment_class;
extern t_class *g_xmltree_cdata_class;

// The node-type symbols and the encodings the model knows.
struct XmltreeSymbols {
    t_symbol *document, *element, *attribute, *text, *comment, *cdata;
    t_symbol *empty, *utf8, *utf16, *latin1, *ascii;
};
// The symbols, made on first use.
const XmltreeSymbols &xmltree_symbols(void);

// The items of a node list in order (empty for a null list).
std::vector<t_xmltree_node *> xmltree_list_items(struct linklist *list);
// 1 when the node is a text, comment or CDATA node.
bool xmltree_node_ischarnode(const t_xmltree_node *x);
// Frees the value (object atoms' objects first) and sets the kind to 0.
void xmltree_node_nodevalue_clear(t_xmltree_node *x);
// Parse-time append without the critical region's cost per node: the same
// links as xmltree_node_appendchild.
void xmltree_node_link_last(t_xmltree_node *x, t_xmltree_node *child);
