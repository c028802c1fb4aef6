// The web view box for the shell: the zun object's "openweb" opens its
// "Web Page" window; and the reader of link texts that a fuzz target
// drives. For the runtime's own layers, not offered to plug-ins;
// may change. C++ only.
#pragma once

#include <string>
#include <vector>

#include "core/kernel/base/types.h"

// A new "Web Page" patcher (locked, 600 by 700) whose one web view box
// fills it and loads the address (or file name); the patcher, or null.
t_object *jweb_openweb(t_symbol *url);

// The elements of a link's text, each percent-decoded: false (and nothing
// in *elements) when an element's escapes are not UTF-8.
bool jweb_link_elements(const char *text, std::vector<std::string> *elements);
// One element as an atom: a long, a float or a symbol.
void jweb_link_atom(t_atom *a, const char *text);
