// The key and keyup classes: each object's four outlets hear the outlets its
// class shares, so that one send from the shell's key routing reaches the
// same outlet of every object of the class.
#include "internals/keyboard/keyboard.h"

#include "core/kernel/containers/class_attr.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/builtin_internal.h"

namespace {

constexpr int k_outlets = 4;

struct t_key {
    t_object k_ob;
    t_outlet *k_out[k_outlets];   // from the left
};

// What one class keeps: its record, the shared outlets and the hint texts.
struct KeyFamily {
    t_class *cls = nullptr;
    t_outlet *shared[k_outlets] = {};
    const char *verb;             // "Pressed" or "Released"
};

KeyFamily s_key{nullptr, {}, "Pressed"};
KeyFamily s_keyup{nullptr, {}, "Released"};

KeyFamily &family_of(t_key *x)
{
    return object_class(&x->k_ob) == s_keyup.cls ? s_keyup : s_key;
}

void *key_make(KeyFamily &f)
{
    auto *x = (t_key *)object_alloc(f.cls);
    if (!x)
        return nullptr;
    for (int i = k_outlets - 1; i >= 0; i--)
        x->k_out[i] = outlet_new(x, nullptr);
    for (int i = 0; i < k_outlets; i++) {
        if (!f.shared[i])
            f.shared[i] = outlet_new(nullptr, nullptr);
        outlet_add(f.shared[i], (t_object *)x->k_out[i]);
    }
    return x;
}

void *key_new(void)
{
    return key_make(s_key);
}

void *keyup_new(void)
{
    return key_make(s_keyup);
}

void key_free(t_key *x)
{
    KeyFamily &f = family_of(x);
    for (int i = 0; i < k_outlets; i++)
        if (f.shared[i])
            outlet_rm(f.shared[i], (t_object *)x->k_out[i]);
}

void key_assist(t_key *x, void *, long, long index, char *s)
{
    static const char *const k_what[k_outlets] = {"ASCII Code", "Platform-Specific Keyboard Code", "Modifier Keys",
                                                  "Platform-Independent Keyboard Code"};
    if (index >= 0 && index < k_outlets)
        builtin_assist(s, "%s of Key %s", k_what[index], family_of(x).verb);
}

void key_initfamily(KeyFamily &f, const char *name, method constructor)
{
    if (f.cls)
        return;
    t_class *c = class_new(name, constructor, (method)key_free, sizeof(t_key), nullptr, 0);
    c->c_noinlet = 1;
    class_addmethod(c, (method)key_assist, "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)method_true, "(keyboard)", ATOMTYPE_CANT, 0);
    // Listed in the reference although such methods are otherwise hidden there.
    if (t_object *m = class_getmethod_object(c, gensym("(keyboard)")))
        object_addattr_parse(m, "documentable", gensym("long"), 0, "1");
    class_register(gensym("box"), c);
    f.cls = c;
}

} // namespace

void key_initclass(void)
{
    key_initfamily(s_key, "key", (method)key_new);
}

void keyup_initclass(void)
{
    key_initfamily(s_keyup, "keyup", (method)keyup_new);
}

t_outlet **key_outlets(void)
{
    return s_key.shared;
}

t_outlet **keyup_outlets(void)
{
    return s_keyup.shared;
}
