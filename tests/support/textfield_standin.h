// A stand-in for the text field that the box views give boxes: the class
// "textfield" (in "nobox") keeps the text it is set to and answers
// "settext", "gettextptr" and "getptr". Once the class exists every box made
// gets one, so a test program makes it before its first box:
//
//     textfield_class();
//     Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 1, R"(, "text": "hello")")}));
#pragma once

#include <string>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

struct TextField {
    t_object ob;
    std::string *text;
};

inline void textfield_settext(TextField *x, const char *t)
{
    *x->text = t ? t : "";
}

inline void textfield_gettextptr(TextField *x, char **t, long *n)
{
    *t = x->text->data();
    if (n)
        *n = (long)x->text->size();
}

inline const char *textfield_getptr(TextField *x)
{
    return x->text->c_str();
}

inline void textfield_free(TextField *x)
{
    delete x->text;
}

inline void *textfield_new(t_object *);

inline t_class *textfield_class()
{
    static t_class *c = [] {
        t_class *k = class_new("textfield", (method)textfield_new, (method)textfield_free, sizeof(TextField), nullptr, 0);
        class_addmethod(k, (method)textfield_settext, "settext", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)textfield_gettextptr, "gettextptr", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)textfield_getptr, "getptr", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

inline void *textfield_new(t_object *)
{
    auto *x = (TextField *)object_alloc(textfield_class());
    x->text = new std::string;
    return x;
}
