// A box class that logs the box messages it hears, for the tests of box
// events and pointer handling. "zuneventbox" (in "box") takes its creation
// flags from its box dictionary's "boxflags", has one inlet and one outlet,
// the attribute "hint_disabled", and answers as the test sets on the
// object: "boxcontextmenu" (context), "key" (key), "candropfiles"
// (candrop), "keyfilter" (filter: drop, pass, or turn "a" into "b"),
// "gethintdelay" (hintdelay). Each message is logged as one line:
// "mousedown 0 0 16" (point and modifier bits), "mousewheel 3 4 0 1.5 -2",
// "key 97 0 97", "focusgained", "candropfiles /a /b", "filedragenter 4 5",
// "help" and so on.
//
//     Patcher p(patcher_json({eventbox_json("obj-1", 10, 10, 60, 20)}));
//     eventbox_log().clear();
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"

// Defines a box class whose handlers append a text line to one shared log and answer with values a
// test has stored in the object. eventbox_json registers the class and writes the box description
// a patcher loads. eventbox_new then builds the object from that dictionary, and messages sent to
// the box reach the handlers listed in eventbox_class. The log belongs to the process and not to a
// box, so lines from several boxes mix in order of arrival and stay until a test clears them.
struct EventBox {
    // Must stay the first member: the object is used through casts to t_object and t_jbox, which
    // need the box at offset 0.
    t_jbox box;
    // Reached by its offset as a "char" attribute, so the field's type and the type named in
    // eventbox_class must change together.
    char hint_disabled;
    long context;      // what "boxcontextmenu" answers
    long key;          // what "key" answers
    long candrop;      // what "candropfiles" answers
    int filter;        // "keyfilter": 0 drops, 1 passes, 2 turns "a" into "b"
    // Handed out by "gethintdelay" through its pointer argument, not as a return value.
    long hintdelay;
};

inline std::vector<std::string> &eventbox_log()
{
    // A static inside an inline function is a single object across all source files that include
    // this header, so a test and the handlers see the same vector.
    static std::vector<std::string> log;
    return log;
}

// Numbers as the log writes them: whole ones without a point.
inline std::string eventbox_number(double v)
{
    char text[32];
    // 16.0 takes the first branch and gives "16"; 1.5 takes the second and gives "1.5". %g keeps
    // six significant digits, so 1234.5678 is logged as "1234.57".
    if (v == std::floor(v))
        snprintf(text, sizeof text, "%.0f", v);
    else
        snprintf(text, sizeof text, "%g", v);
    return text;
}

inline long eventbox_mouse(const char *name, t_pt pt, long modifiers)
{
    eventbox_log().push_back(std::string(name) + " " + eventbox_number(pt.x) + " " + eventbox_number(pt.y) + " " +
                             std::to_string(modifiers));
    return 0;
}

// The message name is used twice, as the handler's suffix and, through #message, as the logged
// word, so the two can't drift apart. The result of eventbox_mouse is dropped because these
// handlers return nothing.
#define EVENTBOX_MOUSE(message)                                                                                     \
    inline void eventbox_##message(EventBox *, t_object *, t_pt pt, long modifiers) { eventbox_mouse(#message, pt, modifiers); }
EVENTBOX_MOUSE(mousedown)
EVENTBOX_MOUSE(mousedrag)
EVENTBOX_MOUSE(mouseup)
EVENTBOX_MOUSE(mousemove)
EVENTBOX_MOUSE(mouseenter)
EVENTBOX_MOUSE(mouseleave)
EVENTBOX_MOUSE(mousedoubleclick)
EVENTBOX_MOUSE(mousedragdelta)
#undef EVENTBOX_MOUSE

inline void eventbox_mousewheel(EventBox *, t_object *, t_pt pt, long modifiers, double dx, double dy)
{
    eventbox_log().push_back("mousewheel " + eventbox_number(pt.x) + " " + eventbox_number(pt.y) + " " +
                             std::to_string(modifiers) + " " + eventbox_number(dx) + " " + eventbox_number(dy));
}

inline long eventbox_boxcontextmenu(EventBox *x, t_object *, t_pt pt, long modifiers)
{
    eventbox_mouse("boxcontextmenu", pt, modifiers);
    return x->context;
}

inline long eventbox_key(EventBox *x, t_object *, long code, long modifiers, long character)
{
    eventbox_log().push_back("key " + std::to_string(code) + " " + std::to_string(modifiers) + " " +
                             std::to_string(character));
    return x->key;
}

// The key arrives by pointer, so the handler can rewrite it for the caller; the return value says
// whether it goes on.
inline long eventbox_keyfilter(EventBox *x, t_object *, long *code, long *modifiers, long *character)
{
    // Logged before the rewrite, so the log shows the key as it came in. With filter 2, code 97
    // and character 97 log "keyfilter 97 0 97", then both become 98 and the result is 1.
    eventbox_log().push_back("keyfilter " + std::to_string(*code) + " " + std::to_string(*modifiers) + " " +
                             std::to_string(*character));
    if (x->filter == 2 && *character == 'a') {
        *code = 'b';
        *character = 'b';
    }
    // Both 1 and 2 pass the key; under 2 a character other than "a" passes unchanged.
    return x->filter != 0;
}

inline void eventbox_focusgained(EventBox *, t_object *)
{
    eventbox_log().push_back("focusgained");
}

inline void eventbox_focuslost(EventBox *, t_object *)
{
    eventbox_log().push_back("focuslost");
}

// Reads each atom as a symbol and adds its name after a space; with a count of 0 the line is the
// bare word.
inline long eventbox_candropfiles(EventBox *x, t_object *, long count, t_atom *av)
{
    std::string line = "candropfiles";
    for (long i = 0; i < count; i++)
        line += std::string(" ") + atom_getsym(av + i)->s_name;
    eventbox_log().push_back(line);
    return x->candrop;
}

// Logs the number of files, not their names, unlike "candropfiles".
inline void eventbox_dropfiles(EventBox *, t_object *, double px, double py, long count, t_atom *)
{
    eventbox_log().push_back("dropfiles " + eventbox_number(px) + " " + eventbox_number(py) + " " +
                             std::to_string(count));
}

// The filedrag handlers take whole-number coordinates and no view argument, so they don't share
// the mouse handlers' signature.
inline void eventbox_filedragenter(EventBox *, long px, long py)
{
    eventbox_log().push_back("filedragenter " + std::to_string(px) + " " + std::to_string(py));
}

inline void eventbox_filedragmove(EventBox *, long px, long py)
{
    eventbox_log().push_back("filedragmove " + std::to_string(px) + " " + std::to_string(py));
}

inline void eventbox_filedragexit(EventBox *)
{
    eventbox_log().push_back("filedragexit");
}

// Leaves no line in the log; it only fills in the caller's delay.
inline void eventbox_gethintdelay(EventBox *x, long *delay)
{
    *delay = x->hintdelay;
}

inline void eventbox_help(EventBox *, t_symbol *, long, t_atom *)
{
    eventbox_log().push_back("help");
}

// Declared early because eventbox_class needs its address while its body calls eventbox_class.
inline void *eventbox_new(t_symbol *, long argc, t_atom *argv);

inline void eventbox_free(EventBox *x)
{
    jbox_free(&x->box);
}

inline t_class *eventbox_class()
{
    // The lambda runs on the first call only; later calls return the same class, so it is
    // registered once however many boxes are made.
    static t_class *c = [] {
        t_class *made = class_new("zuneventbox", (method)eventbox_new, (method)eventbox_free, sizeof(EventBox),
                                  nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        // Casting to method drops the parameter types, so the compiler can't check a handler
        // against its message. Each signature has to match the arguments the sender passes.
        struct {
            const char *name;
            method fn;
        } const messages[] = {
            {"mousedown", (method)eventbox_mousedown},
            {"mousedrag", (method)eventbox_mousedrag},
            {"mouseup", (method)eventbox_mouseup},
            {"mousemove", (method)eventbox_mousemove},
            {"mouseenter", (method)eventbox_mouseenter},
            {"mouseleave", (method)eventbox_mouseleave},
            {"mousedoubleclick", (method)eventbox_mousedoubleclick},
            {"mousedragdelta", (method)eventbox_mousedragdelta},
            {"mousewheel", (method)eventbox_mousewheel},
            {"boxcontextmenu", (method)eventbox_boxcontextmenu},
            {"key", (method)eventbox_key},
            {"keyfilter", (method)eventbox_keyfilter},
            {"focusgained", (method)eventbox_focusgained},
            {"focuslost", (method)eventbox_focuslost},
            {"candropfiles", (method)eventbox_candropfiles},
            {"dropfiles", (method)eventbox_dropfiles},
            {"filedragenter", (method)eventbox_filedragenter},
            {"filedragmove", (method)eventbox_filedragmove},
            {"filedragexit", (method)eventbox_filedragexit},
            {"gethintdelay", (method)eventbox_gethintdelay},
        };
        // ATOMTYPE_CANT marks messages called from C with typed arguments rather than with a list
        // of atoms.
        for (const auto &m : messages)
            class_addmethod(made, m.fn, m.name, ATOMTYPE_CANT, 0);
        // Kept out of the table because it is the one handler taking a symbol, a count and atoms,
        // which ATOMTYPE_GIMME stands for.
        class_addmethod(made, (method)eventbox_help, "help", ATOMTYPE_GIMME, 0);
        class_addattr(made, (t_object *)attr_offset_new("hint_disabled", gensym("char"), 0, nullptr, nullptr,
                                                        (long)offsetof(EventBox, hint_disabled)));
        // Comes after the methods and the attribute, so the class is complete once its name can be
        // found in "box".
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

inline void *eventbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (EventBox *)object_alloc(eventbox_class());
    if (!x)
        return nullptr;
    // The dictionary is looked for from the second atom on, hence the check for more than one
    // argument.
    t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    t_atom_long flags = 0;
    dictionary_getlong(d, gensym("boxflags"), &flags);
    // BOXFLAG_DRAWFIRSTIN is added to whatever the dictionary asks for, so "boxflags" of 0 still
    // gives a box with that flag.
    jbox_new(&x->box, (long)flags | BOXFLAG_DRAWFIRSTIN, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    // Passes keys by default; a 0 here would make the box drop every key until a test set the
    // field.
    x->filter = 1;
    outlet_new(x, nullptr);
    // Called last, when the flags, held object and outlet are in place.
    jbox_ready(&x->box);
    return x;
}

// A box dictionary element of "boxes" for the logging class; extra holds
// further members (", \"hint\": \"go\"").
inline std::string eventbox_json(const std::string &id, double x, double y, double w, double h, long flags = 0,
                                 const std::string &extra = "")
{
    // Called for its side effect: the class has to be registered before a patcher looks up
    // "zuneventbox" by name.
    eventbox_class();
    // The id and extra go in unescaped, so they must already be valid JSON text, and extra must
    // begin with a comma because it follows the flags directly. Coordinates are written with six
    // decimals, 10 as 10.000000.
    return R"({"box": {"zunclass": "zuneventbox", "id": ")" + id + R"(", "patching_rect": [)" + std::to_string(x) +
           ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) +
           R"(], "boxflags": )" + std::to_string(flags) + extra + "}}";
}
