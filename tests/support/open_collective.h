// A collective a test opened, held by one reference that goes when the
// holder does. The last reference frees the collective; one left open would
// go on answering look-ups for its entries' names in later tests:
//
//     OpenCollective coll("made.znf", rootid);
//     ASSERT_NE(coll, nullptr);
//     xpcoll_getnamedentry(coll, gensym("a.txt"));
#pragma once

#include "core/files/collectives/xpcoll.h"
#include "core/kernel/objects/liveness.h"

class OpenCollective {
public:
    // Takes over the opener's reference of a collective opened without
    // loading (xpcoll_open, xpcoll_opensysfile); null is held as null.
    explicit OpenCollective(t_xpcoll *opened) : m_coll(opened) {}
    // Opens the collective file of the folder without loading it.
    OpenCollective(const char *name, short path)
        : m_coll(xpcoll_open(name, path, FOURCC('z', 'n', '@', 'c'), 0, 0, nullptr))
    {
    }
    ~OpenCollective()
    {
        if (m_coll && object_isalive(m_coll))
            xpcoll_dereference(m_coll);
    }
    OpenCollective(const OpenCollective &) = delete;
    OpenCollective &operator=(const OpenCollective &) = delete;

    t_xpcoll *get() const { return m_coll; }
    operator t_xpcoll *() const { return m_coll; }
    t_xpcoll *operator->() const { return m_coll; }

    // Opens its patchers as a load does. The load takes over the opener's
    // reference, so the holder takes one of its own first.
    void load(long argc = 0, t_atom *argv = nullptr)
    {
        xpcoll_reference(m_coll);
        xpcoll_load(m_coll, argc, argv);
    }

private:
    t_xpcoll *m_coll;
};
