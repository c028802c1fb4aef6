// The MIDI tests' fixture: the loopback driver loaded from the tests' own
// driver folder, a port pair of the test's own made through the system
// object (deleted again at the end, and the settings of the ports found
// given back), and probes that record what a MIDI object's outlets send.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/paths/path.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "midisystem/sysmidi.h"
#include "system/machoglue.h"

// Records "OUTLET:int N" and "OUTLET:list A B" in one shared log.
struct Probe {
    t_object ob;
    std::vector<std::string> *log;
    long outlet;
};

inline void probe_int(Probe *x, t_atom_long n)
{
    x->log->push_back(std::to_string(x->outlet) + ":" + std::to_string(n));
}

inline void probe_list(Probe *x, t_symbol *, long ac, t_atom *av)
{
    std::string text = std::to_string(x->outlet) + ":";
    for (long i = 0; i < ac; i++)
        text += (i ? " " : "") + (atom_gettype(av + i) == ATOMTYPE_SYMBOL ? std::string(atom_getsym(av + i)->s_name)
                                                                         : std::to_string(atom_getlong(av + i)));
    x->log->push_back(text);
}

inline t_class *probe_class()
{
    static t_class *c = [] {
        t_class *k = class_new("midiprobe", nullptr, nullptr, sizeof(Probe), nullptr, 0);
        class_addmethod(k, (method)probe_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, (method)probe_list, "list", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

inline void sysmidi_message(const char *name, std::vector<t_atom> args)
{
    typedmess(sysmidi_getinstance(), gensym(name), (long)args.size(), args.data());
}

inline t_atom sym_atom(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

inline t_atom long_atom(long n)
{
    t_atom a;
    atom_setlong(&a, n);
    return a;
}

// Takes every packet waiting in the ring and dispatches it.
inline void drain()
{
    for (int i = 0; i < 50; i++)
        sched_poll();
}

class MidiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool loaded = false;
        if (loaded)
            return;
        loaded = true;
        // The driver bundle reaches the runtime through the stub library.
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        short path = 0;
        char name[MAX_PATH_CHARS];
        ASSERT_EQ(path_frompathname(ZUN_TEST_BUNDLES_DIR "/testmididrivers", &path, name), 0);
        ASSERT_EQ(sysmidi_loadfolder(path), 1);
    }

    // The ports a test finds (the driver's own) get their letters, offsets
    // and enabled flags back when it ends, whatever it set.
    void SetUp() override
    {
        for (short isinput = 0; isinput < 2; isinput++)
            for (long i = 0; t_midiportinfo *p = sysmidi_indextoport(i, isinput); i++)
                m_found.push_back({p->p_id, isinput, p->p_abbrev, p->p_offset, p->p_enabled});
    }

    void TearDown() override
    {
        for (auto &[name, isinput] : m_ports)
            if (sysmidi_nametoport(gensym(name.c_str()), isinput))
                sysmidi_message(isinput ? "deleteinport" : "deleteoutport", {sym_atom(name.c_str())});
        for (t_object *x : m_objects)
            object_free(x);
        for (const Found &f : m_found) {
            if (t_midiportinfo *p = sysmidi_idtoport(f.id, f.isinput)) {
                p->p_abbrev = f.abbrev;
                p->p_offset = f.offset;
                p->p_enabled = f.enabled;
            }
        }
    }

    // A loopback pair of that name: an input and an output port.
    void make_pair(const char *name, short offset = 0, short abbrev = 0)
    {
        sysmidi_message("createinport", {sym_atom(name), sym_atom("loopback")});
        sysmidi_message("createoutport", {sym_atom(name), sym_atom("loopback")});
        m_ports.push_back({name, 1});
        m_ports.push_back({name, 0});
        for (short isinput = 0; isinput < 2; isinput++) {
            t_midiportinfo *p = sysmidi_nametoport(gensym(name), isinput);
            ASSERT_NE(p, nullptr);
            p->p_offset = offset;
            p->p_abbrev = abbrev;
        }
    }

    // A MIDI box object made directly from its class, freed at the end.
    t_object *make(const char *classname, std::vector<t_atom> args = {})
    {
        auto *x = (t_object *)object_new_typed(gensym("box"), gensym(classname), (long)args.size(), args.data());
        if (x)
            m_objects.push_back(x);
        return x;
    }

    // Probes on every outlet of the object, logging into log.
    void listen(t_object *x, std::vector<std::string> &log)
    {
        for (long i = 0; t_outlet *o = outlet_nth(x, i); i++) {
            auto *p = (Probe *)object_alloc(probe_class());
            p->log = &log;
            p->outlet = i;
            outlet_add(o, &p->ob);
            m_objects.push_back(&p->ob);
        }
    }

    std::vector<std::pair<std::string, short>> m_ports;
    std::vector<t_object *> m_objects;

private:
    struct Found {
        short id, isinput, abbrev, offset;
        char enabled;
    };
    std::vector<Found> m_found;
};
