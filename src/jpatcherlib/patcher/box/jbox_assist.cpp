// Assistance texts of inlets and outlets for the editing view's bubble: the
// box's prefix, then the class's own "assist" (and "inletinfo" for cold
// inlets), or a default built from the class's messages. The prefix is cut
// so that every class keeps its room in the buffer.
#include "jpatcherlib/patcher/box/jbox_assist.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"

namespace {

// Builds port texts as strings and copies them, cut to fit, into the caller's character buffer.
// assist_getstring is the entry: it asks the box's object for an "assist" method and either lets
// that method write after the prefix or falls back to assist_line1. The fallback combines
// description, scripting name and port number with the message names from ob_gathertypes or a port
// type from ob_intype and ob_outtype. Null symbols and names become empty strings here, so the
// later steps can join texts without tests.
std::string name_of(t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// The box's description, its prefix "D (name): " or "D: ", and the default
// texts' "(name) ".
std::string description(t_jbox *b)
{
    return name_of(jbox_getdescription(b));
}

std::string prefix(t_jbox *b)
{
    std::string d = description(b), v = name_of(jbox_get_varname(b));
    // Without a description the scripting name is dropped too. With description "osc" and name "a"
    // the prefix is "osc (a): ".
    if (d.empty())
        return "";
    return v.empty() ? d + ": " : d + " (" + v + "): ";
}

void copy_cut(char *text, long size, const std::string &s)
{
    // A size of 0 must stop here: size - 1 would wrap to a huge unsigned number and nothing would
    // be cut.
    if (!text || size <= 0)
        return;
    size_t n = std::min(s.size(), (size_t)size - 1);
    std::memcpy(text, s.data(), n);
    text[n] = 0;
}

std::string in_parentheses(t_symbol *s)
{
    return s ? "(" + name_of(s) + ")" : "";
}

} // namespace

long badsym(t_symbol *s)
{
    const char *n = s ? s->s_name : nullptr;
    if (!n)
        return 1;
    if (std::strcmp(n, "preset") == 0)
        return 1;
    // "in1" and "ft2" match, while "int" and "float" don't. A two-letter "in" is fine as well,
    // since its third character is the terminator, which is no digit.
    return ((n[0] == 'i' && n[1] == 'n') || (n[0] == 'f' && n[1] == 't')) && std::isdigit((unsigned char)n[2]);
}

long ob_gathertypes(t_object *x, char *text, long size)
{
    copy_cut(text, size, "");
    t_class *c = x ? object_class(x) : nullptr;
    if (!c || !c->c_messlist || ispatcher(x) || object_classname(x) == gensym("patcher"))
        return 0;
    std::string names;
    int count = 0;
    // Entry 0 is passed over, and a null symbol ends the list even before c_messcount is reached.
    for (long i = 1; i < c->c_messcount && c->c_messlist[i].m_sym; i++) {
        const t_messlist &m = c->c_messlist[i];
        if (m.m_type[0] == ATOMTYPE_CANT || badsym(m.m_sym))
            continue;
        if (count++)
            names += ",";
        names += m.m_sym->s_name;
        // The fourth accepted name ends the list with dots and leaves the loop, giving a text such
        // as "(bang,int,float,list...)".
        if (count == 4) {
            names += "...";
            break;
        }
    }
    if (!count)
        return 0;
    copy_cut(text, size, "(" + names + ")");
    return 1;
}

t_symbol *ob_intype(t_object *x, long index)
{
    void *in = x && index > 0 ? inlet_nth(x, index) : nullptr;
    // inlet_nth can answer with the object itself, which is no t_inlet, so its i_type must not be
    // read.
    return in && in != (void *)x ? ((t_inlet *)in)->i_type : nullptr;
}

t_symbol *ob_outtype(t_object *x, long index)
{
    t_outlet *out = x && index >= 0 ? outlet_nth(x, index) : nullptr;
    return out ? out->o_type : nullptr;
}

void assist_line1(t_jbox *b, long kind, long index, char *text, long size)
{
    copy_cut(text, size, "");
    t_object *o = b ? jbox_getobject(b) : nullptr;
    std::string d = b ? description(b) : "";
    if (!o || d.empty())
        return;
    std::string v = name_of(jbox_get_varname(b));
    if (!v.empty())
        v = "(" + v + ") ";
    std::string line;
    if (kind == ASSIST_INLET && index == 0) {
        char types[256];
        // Indexes count from 0 but the text counts from 1: index 1 with type "ft1" on "osc" named
        // "a" reads "osc (a) inlet 2 (ft1)".
        line = d + " " + v + "inlet 1";
        if (ob_gathertypes(o, types, sizeof types))
            line += std::string(" ") + types;
    } else if (kind == ASSIST_INLET) {
        line = d + " " + v + "inlet " + std::to_string(index + 1) + " " + in_parentheses(ob_intype(o, index));
    } else {
        line = d + " " + v + "outlet " + std::to_string(index + 1) + " " + in_parentheses(ob_outtype(o, index));
    }
    copy_cut(text, size, line);
}

void assist_getstring(t_jbox *b, long kind, long index, char *text, char *cold)
{
    t_object *o = b ? jbox_getobject(b) : nullptr;
    if (!o || !text)
        return;
    if (cold)
        *cold = 0;
    method assist = zgetfn(o, gensym("assist"));
    if (!assist) {
        assist_line1(b, kind, index, text, ASSIST_BUFFER_SIZE);
        return;
    }
    // The prefix never takes the room a class is promised.
    copy_cut(text, ASSIST_BUFFER_SIZE - ASSIST_CLASS_ROOM, prefix(b));
    // The prefix holds at most 511 characters, so end lies at offset 511 or before and at least
    // 513 of the 1024 bytes remain for the class.
    char *end = text + std::strlen(text);
    object_method(o, gensym("assist"), b, (void *)(t_ptr_int)kind, (void *)(t_ptr_int)index, end);
    // A class's text that fills the buffer without a terminator is ended here before anyone reads
    // it as a string.
    text[ASSIST_BUFFER_SIZE - 1] = 0;
    if (kind == ASSIST_INLET && cold && zgetfn(o, gensym("inletinfo")))
        object_method(o, gensym("inletinfo"), b, (void *)(t_ptr_int)index, cold);
}
