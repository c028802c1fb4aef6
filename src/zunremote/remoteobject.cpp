// The remote-object client: the "remoteobject" proxy class and the calls
// that create, find, drive and free objects in a peer's server, one
// connection per call.
#include "zunremote/remoteobject.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "zunremote/connection_internal.h"
#include "zunremote/remoteobject_internal.h"
#include "zunremote/zunremote_runtime.h"
#include "zunremote/zunremote_trace_internal.h"

namespace {

// Stands here for an object in a peer's server: url says where, id is the number the peer gave it.
// An id of 0 means that no remote object belongs to the proxy, so calls refuse it and freeing it
// sends nothing. The t_object must stay first, because pointers are cast between the two types.
struct t_remoteobject {
    t_object ob;
    t_symbol *url;
    long id;
};

// Null until the class is registered; proxy_new makes nothing before that.
t_class *s_remote_class = nullptr;

// One reply, its memory released with it.
struct Reply {
    t_symbol *name = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    long contentlength = 0;
    char *content = nullptr;
    // The atoms and the content go with the reply, so whatever must outlive it has to be copied
    // out first.
    ~Reply()
    {
        sysmem_freeptr(reinterpret_cast<char *>(av));
        sysmem_freeptr(content);
    }
    // Also checks the number of atoms, so it must succeed before av is indexed. Symbols are unique
    // for their text, which lets the names be compared as pointers.
    bool is(const char *expected, long atoms) const { return name == gensym(expected) && ac >= atoms; }
};

// Connects, sends and reads the reply; false when any step fails.
bool exchange(t_symbol *url, const char *request, std::vector<t_atom> &atoms, long flags, long length,
              const char *content, Reply &reply)
{
    t_object *c = tcpconnection_new();
    if (!c)
        return false;
    // The chain stops at the first step that does not return 0. Success means only that a reply
    // was read: its name and its status are left to the caller.
    bool ok = long(intptr_t(object_method(c, gensym("connect"), url))) == 0 &&
              zunremote_sendmessage(c, gensym(request), long(atoms.size()), atoms.data(), flags, length, content) == 0 &&
              zunremote_readmessage(c, &reply.name, &reply.ac, &reply.av, nullptr, &reply.contentlength,
                                    &reply.content) == 0;
    // The connection serves this one call and is freed on failure too; what was read is already
    // held by reply.
    object_free(c);
    zunremote_trace("remoteobject: %s %s", request, ok ? "answered" : "failed");
    return ok;
}

t_atom long_atom(long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

t_atom sym_atom(t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    return a;
}

void remoteobject_free(t_remoteobject *x)
{
    // Reached when creating or finding failed: the peer holds nothing for this proxy, so no
    // connection is made.
    if (!x->id)
        return;
    std::vector<t_atom> atoms{long_atom(x->id)};
    Reply ignored;
    // Freeing a proxy waits for the peer's answer but does not use it; the proxy goes even when
    // the exchange fails.
    exchange(x->url, "object_free", atoms, 0, 0, nullptr, ignored);
}

t_remoteobject *proxy_new(const char *url)
{
    auto *x = s_remote_class && url ? static_cast<t_remoteobject *>(object_alloc(s_remote_class)) : nullptr;
    if (x) {
        x->url = gensym(url);
        // Must be 0 before any request is sent, as remoteobject_free reads it if the proxy is
        // given up.
        x->id = 0;
    }
    return x;
}

// Makes a proxy from a creating or finding request's reply, or null.
t_object *proxy_from(const char *url, const char *request, std::vector<t_atom> &atoms, long flags, long length,
                     const char *content)
{
    // The proxy is made before the request, so that running out of memory here cannot leave a new
    // remote object that nobody holds.
    t_remoteobject *x = proxy_new(url);
    if (!x)
        return nullptr;
    Reply r;
    std::string expected = std::string(request) + "_response";
    // The reply needs a status of 0 and a positive id, and its size is checked before either is
    // read. Atoms (0, 12) give a proxy with id 12; (0, 0) gives null.
    if (exchange(x->url, request, atoms, flags, length, content, r) && r.is(expected.c_str(), 2) &&
        atom_getlong(r.av) == 0 && atom_getlong(r.av + 1) > 0) {
        x->id = long(atom_getlong(r.av + 1));
        return &x->ob;
    }
    // The id is still 0, so this sends no "object_free" to the peer.
    object_free(x);
    return nullptr;
}

// Refuses null and a proxy without a remote object. The class is not looked at: x must be a proxy
// from this layer.
t_remoteobject *usable(t_object *x)
{
    auto *p = reinterpret_cast<t_remoteobject *>(x);
    return p && p->id ? p : nullptr;
}

// An object result: rebuilt only from a class loaded here that answers
// "deserializeblob"; no bundle is ever loaded for a name a peer sends.
t_err rebuild(t_symbol *classname, Reply &r, t_atom *rv)
{
    t_class *c = class_findbyname(gensym("nobox"), classname);
    // Without such a class the result is 0 and rv stays empty, so the caller sees the remote
    // method's own result but no value.
    if (!c || class_method(c, gensym("deserializeblob")) == reinterpret_cast<method>(method_false))
        return 0;
    auto *o = static_cast<t_object *>(object_new_typed(gensym("nobox"), classname, 0, nullptr));
    if (!o)
        return 0;
    long err = long(intptr_t(object_method(o, gensym("deserializeblob"), r.contentlength, r.content)));
    // An object that could not read its content is dropped, and rv is left as it was.
    if (err) {
        object_free(o);
        return err;
    }
    atom_setobj(rv, o);
    return 0;
}

} // namespace

void remoteobject_initclass(void)
{
    if (s_remote_class)
        return;
    // The class has no constructor of its own; proxy_new allocates proxies and fills them in.
    t_class *c = class_new("remoteobject", nullptr, as_method(remoteobject_free), sizeof(t_remoteobject), nullptr, 0);
    if (!c)
        return;
    class_register(gensym("nobox"), c);
    s_remote_class = c;
}

t_object *remote_object_new_typed_flags(const char *url, t_symbol *name_space, t_symbol *classname, long ac,
                                        t_atom *av, long flags, long contentlength, const char *content)
{
    if (!name_space || !classname)
        return nullptr;
    // The name space and the class name lead, and the new object's arguments follow them.
    std::vector<t_atom> atoms{sym_atom(name_space), sym_atom(classname)};
    if (ac > 0 && av)
        atoms.insert(atoms.end(), av, av + ac);
    return proxy_from(url, "object_new_typed", atoms, flags, contentlength, content);
}

t_object *remote_object_new_typed(const char *url, t_symbol *name_space, t_symbol *classname, long ac, t_atom *av,
                                  long contentlength, const char *content)
{
    return remote_object_new_typed_flags(url, name_space, classname, ac, av, 0, contentlength, content);
}

t_object *remote_object_get_flags(const char *url, t_symbol *name, long flags, long contentlength,
                                  const char *content)
{
    if (!name)
        return nullptr;
    std::vector<t_atom> atoms{sym_atom(name)};
    return proxy_from(url, "object_get", atoms, flags, contentlength, content);
}

t_object *remote_object_get(const char *url, t_symbol *name, long contentlength, const char *content)
{
    return remote_object_get_flags(url, name, 0, contentlength, content);
}

t_err remote_object_method_typed_flags(t_object *x, t_symbol *s, long ac, t_atom *av, t_atom *rv, long flags,
                                       long contentlength, const char *content)
{
    // Cleared before any check, so that every early return leaves an empty value behind.
    if (rv)
        rv->a_type = ATOMTYPE_NONE;
    t_remoteobject *p = usable(x);
    if (!p || !s)
        return -1;
    std::vector<t_atom> atoms{long_atom(p->id), sym_atom(s)};
    if (ac > 0 && av)
        atoms.insert(atoms.end(), av, av + ac);
    Reply r;
    // A failed exchange and a reply of another name or without a status both give -1.
    if (!exchange(p->url, "object_method_typed", atoms, flags, contentlength, content, r) ||
        !r.is("object_method_typed_response", 1))
        return -1;
    t_err result = t_err(atom_getlong(r.av));
    if (!rv || r.ac < 2)
        return result;
    // Content together with a non-empty symbol stands for an object: the symbol names its class,
    // the content holds its state. The second atom exists, as shorter replies have returned above.
    if (r.content && atom_gettype(r.av + 1) == ATOMTYPE_SYMBOL && *atom_getsym(r.av + 1)->s_name) {
        t_err err = rebuild(atom_getsym(r.av + 1), r, rv);
        // An error in rebuilding hides the remote method's result; otherwise that result is passed
        // on.
        return err ? err : result;
    }
    // A plain value is copied as an atom before r releases its array. Content that comes without a
    // class name leaves rv empty.
    if (!r.content)
        *rv = r.av[1];
    return result;
}

t_err remote_object_method_typed(t_object *x, t_symbol *s, long ac, t_atom *av, t_atom *rv, long contentlength,
                                 const char *content)
{
    return remote_object_method_typed_flags(x, s, ac, av, rv, 0, contentlength, content);
}

t_err remote_object_attr_setvalueof_flags(t_object *x, t_symbol *s, long ac, t_atom *av, long flags,
                                          long contentlength, const char *content)
{
    t_remoteobject *p = usable(x);
    if (!p || !s)
        return -1;
    std::vector<t_atom> atoms{long_atom(p->id), sym_atom(s)};
    if (ac > 0 && av)
        atoms.insert(atoms.end(), av, av + ac);
    Reply r;
    if (!exchange(p->url, "object_attr_setvalueof", atoms, flags, contentlength, content, r) ||
        !r.is("object_attr_setvalueof_response", 1))
        return -1;
    return t_err(atom_getlong(r.av));
}

t_err remote_object_attr_setvalueof(t_object *x, t_symbol *s, long ac, t_atom *av, long contentlength,
                                    const char *content)
{
    return remote_object_attr_setvalueof_flags(x, s, ac, av, 0, contentlength, content);
}

t_err remote_object_attr_getvalueof_flags(t_object *x, t_symbol *s, long *ac, t_atom **av, long flags,
                                          long contentlength, const char *content)
{
    // Both results are reset before the other checks, so a later failure leaves a count of 0 and a
    // null array.
    if (!ac || !av)
        return -1;
    *ac = 0;
    *av = nullptr;
    t_remoteobject *p = usable(x);
    if (!p || !s)
        return -1;
    std::vector<t_atom> atoms{long_atom(p->id), sym_atom(s)};
    Reply r;
    if (!exchange(p->url, "object_attr_getvalueof", atoms, flags, contentlength, content, r) ||
        !r.is("object_attr_getvalueof_response", 1))
        return -1;
    // The first atom is the status and the rest are the values: a reply of 4 atoms gives 3 values,
    // starting at r.av + 1.
    long n = r.ac - 1;
    if (n > 0) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(long(sizeof(t_atom)) * n));
        if (!*av)
            return -1;
        // The values go into memory of their own, which passes to the caller, because r frees its
        // atoms on return. The count is set only after the allocation has succeeded.
        memcpy(*av, r.av + 1, sizeof(t_atom) * size_t(n));
        *ac = n;
    }
    return t_err(atom_getlong(r.av));
}

t_err remote_object_attr_getvalueof(t_object *x, t_symbol *s, long *ac, t_atom **av, long contentlength,
                                    const char *content)
{
    return remote_object_attr_getvalueof_flags(x, s, ac, av, 0, contentlength, content);
}
