// The command and menu system's tests: a folder of their own for small
// interface descriptions, the system emptied after each test, and a
// recording receiver that stands in for the objects commands reach:
//
//     MenuRecorder rec;                      // bound to "rec" while it lives
//     load(R"({"commands": [{"message": "go", "target": "rec"}], ...})");
//     jmenu_process(id, nullptr);
//     EXPECT_EQ(rec.log(), (std::vector<std::string>{"go 1"}));
//
// The recorder logs each message as "NAME ARGS" (numbers as integers,
// symbols as their text), answers "updatecommand" from a table of its own
// (-1 for a name it lacks) and fills enumerated menus it is asked to with
// its list of texts.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bound_symbol.h"
#include "test_folder.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

struct MenuRecorderObject;

class MenuRecorder {
public:
    explicit MenuRecorder(const char *name = "rec");
    ~MenuRecorder();
    MenuRecorder(const MenuRecorder &) = delete;
    MenuRecorder &operator=(const MenuRecorder &) = delete;

    t_object *object() const { return (t_object *)object_; }
    std::vector<std::string> &log() { return log_; }
    // "updatecommand" answers: name -> answer.
    std::map<std::string, long> answers;
    // What "listthings" adds to the menu it is given.
    std::vector<std::string> things;
    // The objects "updatecommand" was asked by, in order.
    long updates = 0;

private:
    MenuRecorderObject *object_;
    std::vector<std::string> log_;
    BoundSymbol bound_;
};

struct MenuRecorderObject {
    t_object ob;
    MenuRecorder *owner;
};

inline std::string menutest_atomtext(const t_atom &a)
{
    if (a.a_type == ATOMTYPE_SYMBOL)
        return a.a_w.w_sym->s_name;
    return std::to_string((long)atom_getlong(&a));
}

inline void *menutest_anything(MenuRecorderObject *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + menutest_atomtext(av[i]);
    x->owner->log().push_back(line);
    return nullptr;
}

inline long menutest_updatecommand(MenuRecorderObject *x, t_symbol *name, long *)
{
    x->owner->updates++;
    auto found = x->owner->answers.find(name->s_name);
    return found == x->owner->answers.end() ? -1 : found->second;
}

inline void menutest_listthings(MenuRecorderObject *x, t_jmenu *menu, t_jcommand *command)
{
    for (const std::string &t : x->owner->things)
        jmenu_addenum(menu, command, t.c_str());
}

inline t_class *menutest_class()
{
    static t_class *c = [] {
        t_class *k = class_new("menutest_recorder", nullptr, nullptr, sizeof(MenuRecorderObject), nullptr, 0);
        class_addmethod(k, (method)menutest_anything, "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(k, (method)menutest_updatecommand, "updatecommand", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)menutest_listthings, "listthings", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

inline MenuRecorder::MenuRecorder(const char *name)
    : object_((MenuRecorderObject *)object_alloc(menutest_class())), bound_(name, (t_object *)object_)
{
    object_->owner = this;
}

inline MenuRecorder::~MenuRecorder()
{
    object_free(object_);
}

// A fresh command and menu system for each test, descriptions read from
// files of the test's folder.
class MenuTest : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        jmenu_init();
    }
    void TearDown() override { jmenu_reset(); }

    // Writes the text as a description file and reads it; the reader's result.
    t_err load(const std::string &json, const char *name = "ui.json")
    {
        std::ofstream(root + "/" + name) << json;
        return jmenu_interface_fromfile(name, rootid);
    }
    // A description holding only these entries of "interface".
    static std::string interface(const std::string &entries) { return R"({"interface": {)" + entries + "}}"; }

    // The texts of a menu's platform menu, in order.
    static std::vector<std::string> texts(t_sysmenu *m)
    {
        std::vector<std::string> out;
        for (short k = 1; k <= sysmenu_itemcount(m); k++) {
            t_sysmenu_iteminfo info;
            sysmenu_iteminfo(m, k, &info);
            out.push_back(info.separator ? "-" : info.text);
        }
        return out;
    }
    static std::vector<std::string> texts(t_jmenu *m) { return m ? texts(m->m_platform) : std::vector<std::string>{}; }
    // The first item of the command in the menu, or null.
    static t_jmenuitem *item_of(t_jmenu *m, const char *command)
    {
        for (const auto &i : m->m_items)
            if (i->i_command && i->i_command->c_name == gensym(command))
                return i.get();
        return nullptr;
    }
    static t_sysmenu_iteminfo info_of(t_jmenuitem *i)
    {
        t_sysmenu_iteminfo info;
        if (i)
            sysmenu_iteminfo(i->i_platform, i->i_index, &info);
        return info;
    }
};
