// A box class with a text field, for the tests of text fields and in-box
// editing: "zuntextbox" (in "box") is made with BOXFLAG_TEXTFIELD, so it
// gets the real text field, and counts the "textchanged" messages its field
// sends it and the "enter" messages its editor sends; "keyfilter", when
// asked for, drops the key whose code the test names.
//
//     Patcher p(patcher_json({textbox_json("obj-1", 10, 10, "hello")}));
//     auto *x = (TextBox *)box_with_id(p, "obj-1");
#pragma once

#include <string>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"

struct TextBox {
    t_jbox box;
    long textchanges;   // "textchanged" heard from the text field
    long enters;        // "enter" heard from the editor
    long menuchanges;   // "textchangedfrommenu" heard from the editor
    long dropped;       // the character "keyfilter" drops (0: none)
};

inline void textbox_textchangedfrommenu(TextBox *x)
{
    x->menuchanges++;
}

inline long textbox_keyfilter(TextBox *x, t_object *, long *, long *, long *character)
{
    return x->dropped && *character == x->dropped ? 0 : 1;
}

inline void textbox_textchanged(TextBox *x)
{
    x->textchanges++;
}

inline void textbox_enter(TextBox *x)
{
    x->enters++;
}

inline void *textbox_new(t_symbol *, long argc, t_atom *argv);

inline t_class *textbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zuntextbox", (method)textbox_new, (method)jbox_free, sizeof(TextBox), nullptr,
                                  ATOMTYPE_GIMME, 0);
        jbox_initclass(made, BOXFLAG_TEXTFIELD);
        class_addmethod(made, (method)textbox_textchanged, "textchanged", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)textbox_enter, "enter", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)textbox_textchangedfrommenu, "textchangedfrommenu", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)textbox_keyfilter, "keyfilter", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

inline void *textbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (TextBox *)object_alloc(textbox_class());
    if (!x)
        return nullptr;
    jbox_new(&x->box, BOXFLAG_TEXTFIELD, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    x->textchanges = 0;
    x->enters = 0;
    x->menuchanges = 0;
    x->dropped = 0;
    jbox_ready(&x->box);
    return x;
}

// A box dictionary element of "boxes" for the class, 100 x 22 at (x, y).
inline std::string textbox_json(const std::string &id, double x, double y, const std::string &text,
                                const std::string &extra = "")
{
    textbox_class();
    return R"({"box": {"zunclass": "zuntextbox", "id": ")" + id + R"(", "patching_rect": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(, 100.0, 22.0], "text": ")" + text + "\"" + extra + "}}";
}
