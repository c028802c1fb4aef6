// Patcher files for tests that load patchers from disk: the file text of a
// patcher, inlet and outlet boxes, an abstraction that passes its input
// through one operator (optionally with a load-bang wired to a relay "lb"),
// a way to send an int into the relay of box obj-1, and the patcher a
// collective opens at load.
//
//     write("add.zunpat", operator_abstraction("+ 1", false));
//     drive(loaded, 3);    // "in int 3" ... "out int 4" in relay_log()
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/collectives/xpcoll.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "open_collective.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

// {"patcher": ...} with the boxes and cords.
inline std::string patcher_filetext(const std::vector<std::string> &boxes, const std::vector<std::string> &lines = {})
{
    return R"({"patcher": )" + patcher_json(boxes, lines) + "}";
}

// An "inlet" or "outlet" box at x.
inline std::string port_box_json(const char *cls, const std::string &id, double x)
{
    return R"({"box": {"zunclass": ")" + std::string(cls) + R"(", "id": ")" + id + R"(", "patching_rect": [)" +
           std::to_string(x) + R"(, 10.0, 25.0, 25.0]}})";
}

// inlet -> OP -> outlet; with loadbang, also loadbang -> "zunrelay lb".
inline std::string operator_abstraction(const std::string &op, bool loadbang)
{
    std::vector<std::string> boxes{port_box_json("inlet", "obj-1", 10), newobj_json("obj-2", op, 10, 40),
                                   port_box_json("outlet", "obj-3", 10)};
    std::vector<std::string> lines{cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-3", 0)};
    if (loadbang) {
        boxes.push_back(newobj_json("obj-4", "loadbang", 100, 10));
        boxes.push_back(newobj_json("obj-5", "zunrelay lb", 100, 40));
        lines.push_back(cord_json("obj-4", 0, "obj-5", 0));
    }
    return patcher_filetext(boxes, lines);
}

// Sends an int into the object of box obj-1 (the patcher's input).
inline void drive(t_jpatcher *p, long value)
{
    t_jbox *in = jpatcher_getboxfromid(p, gensym("obj-1"));
    ASSERT_TRUE(in && jbox_get_object(in));
    t_atom a;
    atom_setlong(&a, value);
    object_method_typed(jbox_get_object(in), gensym("int"), 1, &a, nullptr);
}

// Opens the collective's patchers as a load does and hands back the (last)
// one opened, which the caller frees; null when none was. The holder keeps
// a reference of its own.
inline t_jpatcher *load_collective(OpenCollective &coll)
{
    t_jpatcher *loaded = nullptr;
    xpcoll_setclientcallback(coll, &loaded,
                             [](void *client, t_xpcoll *, void *p) { *(t_jpatcher **)client = (t_jpatcher *)p; });
    coll.load();
    xpcoll_setclientcallback(coll, nullptr, nullptr);
    return loaded;
}
