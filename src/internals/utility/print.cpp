// The print class: posts every message it receives to the console under
// its name (its first argument, "print" by default).
#include "internals/utility/utility.h"

#include <cstdio>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "internals/builtin_internal.h"

namespace {

// Turns each message into one line of text and posts it through object_post, with bang, int,
// float, list and any other message each formatted by its own handler. Lists and other messages
// share print_atoms, which bounds the length of the text. The creation argument is kept as an atom
// of whatever type it came in, and becomes a symbol only when print_postname is asked for the
// name.
struct t_print {
    t_object p_ob;
    t_atom p_name;
};

t_messlist *print_class = nullptr;

// The atoms as console text, symbols unquoted, cut to at most max characters.
std::string print_atoms(long argc, t_atom *argv, long max)
{
    long size = 0;
    char *text = nullptr;
    if (argc <= 0 || atom_gettext(argc, argv, &size, &text, ATOMTEXT_NOESCAPE) != 0 || !text)
        return {};
    // Copied so that the buffer atom_gettext handed over can be freed here, and callers have
    // nothing to release.
    std::string out(text);
    sysmem_freeptr(text);
    // A max below 0 leaves an empty string.
    if ((long)out.size() > max)
        out.resize(max > 0 ? max : 0);
    return out;
}

void print_bang(t_print *x)
{
    object_post(&x->p_ob, "bang");
}

void print_int(t_print *x, t_atom_long n)
{
    object_post(&x->p_ob, "%ld", (long)n);
}

void print_float(t_print *x, double f)
{
    object_post(&x->p_ob, "%f", f);
}

void print_list(t_print *x, t_symbol *, long argc, t_atom *argv)
{
    // The text goes in as an argument, not as the format, so percent signs in a message are
    // printed as they are.
    object_post(&x->p_ob, "%s", print_atoms(argc, argv, 2048).c_str());
}

void print_anything(t_print *x, t_symbol *s, long argc, t_atom *argv)
{
    // The selector and a space come out of the same 2048 that a list gets: "foo" leaves 2044 for
    // the arguments, and 3 + 1 + 2044 = 2048. A selector longer than 2047 makes this negative, and
    // the arguments are dropped.
    long room = 2047 - (long)strlen(s->s_name);
    object_post(&x->p_ob, "%s %s", s->s_name, print_atoms(argc, argv, room).c_str());
}

void print_dblclick(t_print *)
{
    post_show();
}

void print_postname(t_print *x, t_symbol **name)
{
    // The default name is answered as ps_nothing, whether it was typed or filled in by print_new.
    static t_symbol *const s_print = gensym("print");
    const t_atom &a = x->p_name;
    char text[64];
    if (a.a_type == ATOMTYPE_SYMBOL) {
        *name = a.a_w.w_sym == s_print ? ps_nothing : a.a_w.w_sym;
        return;
    }
    // Numbers become symbols: 2.5 gives "2.50" and 7 gives "7".
    if (a.a_type == ATOMTYPE_FLOAT)
        snprintf_zero(text, sizeof text, "%.2f", (double)a.a_w.w_float);
    else
        snprintf(text, sizeof text, "%ld", (long)a.a_w.w_long);
    *name = gensym(text);
}

void print_assist(t_print *, void *, long, long, char *s)
{
    builtin_assist(s, " Anything to be Printed in Zun Window");
}

} // namespace

void c_print(void *)
{
    // There is no free function, as the name is held by value.
    c_new(gensym("print"), nullptr, sizeof(t_print), 0, 0);
    c_addmess((method)print_bang, ps_bang, 0);
    c_addmess((method)print_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)print_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)print_list, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)print_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)print_dblclick, ps_dblclick, 0);
    c_addmess((method)print_postname, gensym("postname"), ATOMTYPE_CANT, 0);
    c_addmess((method)print_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *print_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_print *)box_obj_new(&print_class, (method)c_print);
    if (!x)
        return nullptr;
    if (argc > 0)
        x->p_name = argv[0];
    else
        atom_setsym(&x->p_name, gensym("print"));
    return x;
}
