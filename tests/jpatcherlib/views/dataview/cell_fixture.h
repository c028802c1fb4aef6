// What the cell components' tests share: a recording client whose rows
// are CRow records answering the values, menus, units, texts, file types
// and descriptions each test gives them, logging what the cells send
// ("begin", "value ...", "end", "selected"), and a table with one column of
// a cell kind, a row and a view offscreen.
//
//     CellTable t(1);            // a check box column
//     t.row.value = {L(5)};
//     auto &box = t.cell<CheckBoxCustomComponent>();
//     EXPECT_EQ(t.sent(), (Lines{"begin", "value L:0", "end"}));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "atoms.h"
#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/views/dataview/DataTableComponent.h"
#include "table_fixture.h"

using Lines = std::vector<std::string>;

// A row of the cell client.
struct CRow {
    std::vector<t_atom> value;                 // "getcellvalue"
    std::vector<t_atom> menu;                  // "getcellmenu"
    std::vector<t_atom> units;                 // "getcellunitsyms"
    std::string text;                          // "getcelltext"
    std::vector<t_fourcc> types;               // "getcellfiletypes"
    std::string description;                   // "getcelldescription"
    long editable = 1;                         // "getcelleditable"
    bool stores = false;                       // a value sent replaces value
    double lowest = -1e30, highest = 1e30;     // numbers stored are kept within
    std::function<void()> on_value;            // runs after a value is heard
};

struct CellClientObject {
    TableClientObject base;   // the table fixture's client: its log first
};

inline std::string cell_line(const char *what, long argc, const t_atom *argv)
{
    std::string line = what;
    for (long i = 0; i < argc; i++)
        line += " " + describe(argv[i]);
    return line;
}

inline void cclient_getcellvalue(CellClientObject *, t_symbol *, CRow *r, long *count, t_atom *atoms)
{
    long n = std::min(*count, (long)r->value.size());
    std::copy(r->value.begin(), r->value.begin() + n, atoms);
    *count = n;
}

inline void cclient_setvalue(CellClientObject *x, t_symbol *, CRow *r, long argc, t_atom *argv)
{
    x->base.log->push_back(cell_line("value", argc, argv));
    if (r->stores) {
        r->value.assign(argv, argv + argc);
        for (t_atom &a : r->value)
            if (atom_gettype(&a) == ATOMTYPE_LONG)
                atom_setlong(&a, (t_atom_long)std::clamp((double)atom_getlong(&a), r->lowest, r->highest));
            else if (atom_gettype(&a) == ATOMTYPE_FLOAT)
                atom_setfloat(&a, std::clamp(atom_getfloat(&a), r->lowest, r->highest));
    }
    if (r->on_value)
        r->on_value();
}

inline void cclient_begin(CellClientObject *x, t_symbol *, CRow *)
{
    x->base.log->push_back("begin");
}

inline void cclient_end(CellClientObject *x, t_symbol *, CRow *)
{
    x->base.log->push_back("end");
}

inline void cclient_getcellmenu(CellClientObject *, t_symbol *, CRow *r, long *count, t_atom *atoms, char **flags)
{
    long n = std::min(*count > 0 ? *count : 128L, (long)r->menu.size());
    std::copy(r->menu.begin(), r->menu.begin() + n, atoms);
    *count = n;
    *flags = nullptr;
}

inline void cclient_getcellunitsyms(CellClientObject *, t_symbol *, CRow *r, long *count, t_atom **atoms)
{
    *count = (long)r->units.size();
    *atoms = (t_atom *)sysmem_newptr((long)(sizeof(t_atom) * std::max<size_t>(1, r->units.size())));
    std::copy(r->units.begin(), r->units.end(), *atoms);
}

inline void cclient_getcelltext(CellClientObject *, t_symbol *, CRow *r, char *text, long size)
{
    strncpy_zero(text, r->text.c_str(), size);
}

inline long cclient_getcelleditable(CellClientObject *, t_symbol *, CRow *r)
{
    return r->editable;
}

inline void cclient_getcellfiletypes(CellClientObject *, t_symbol *, CRow *r, long *count, t_fourcc **types,
                                     char *allocated)
{
    *count = (long)r->types.size();
    *types = r->types.empty() ? nullptr : r->types.data();
    *allocated = 0;
}

inline void cclient_getcelldescription(CellClientObject *, t_symbol *, CRow *r, char *text)
{
    strncpy_zero(text, r->description.c_str(), 2048);
}

inline void cclient_selected(CellClientObject *x, t_symbol *, CRow *)
{
    x->base.log->push_back("selected");
}

// Objects of "zuncellclient" answer from their rows and log what they hear.
inline void make_cell_client_class()
{
    static bool made = [] {
        t_class *c = class_new("zuncellclient", (method) + []() -> void * { return nullptr; }, nullptr,
                               sizeof(CellClientObject), nullptr, 0);
        class_addmethod(c, (method)cclient_getcellvalue, "getcellvalue", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_setvalue, "setvalue", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_begin, "begin", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_end, "end", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_getcellmenu, "getcellmenu", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_getcellunitsyms, "getcellunitsyms", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_getcelltext, "getcelltext", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_getcelleditable, "getcelleditable", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_getcellfiletypes, "getcellfiletypes", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_getcelldescription, "getcelldescription", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)cclient_selected, "selected", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return true;
    }();
    (void)made;
}

// A model whose one column "c" holds cells of a kind with an options word
// (through the client's row component message), one row, and a view.
class CellTable {
public:
    explicit CellTable(long kind, long options = 0, int width = 100, int height = 20)
        : m_kind(kind), m_options(options), table((make_cell_client_class(), "zuncellclient"))
    {
        column = table.column("c", width, 10, 1000);
        jcolumn_setvaluemsg(column, gensym("setvalue"), gensym("begin"), gensym("end"));
        if (options) {
            component_options() = {kind, options};
            jcolumn_setrowcomponentmsg(column, gensym("rowcomponent"));
            static bool added = [] {
                class_addmethod(class_findbyname(gensym("nobox"), gensym("zuncellclient")),
                                (method) + [](void *, t_symbol *, void *, long *kind, long *options) {
                                    *kind = component_options().first;
                                    *options = component_options().second;
                                },
                                "rowcomponent", ATOMTYPE_CANT, 0);
                return true;
            }();
            (void)added;
        } else {
            column->component = kind;
        }
        jdataview_setheight(table, height);
        jdataview_addrow(table, &row);
        m_view = &table.view(nullptr, width + 20, 100);
    }

    DataViewComponent &view() { return *m_view; }
    // The cell component of the row, of its kind's class.
    template <class Kind> Kind &cell()
    {
        auto *c = dynamic_cast<Kind *>(m_view->getCellComponent(0, (int)column->id));
        EXPECT_NE(c, nullptr) << "no cell component of that kind";
        return *c;
    }
    // What the cells sent the client, in order; the log is emptied.
    Lines sent()
    {
        Lines out;
        for (const std::string &line : table.log)
            if (line.rfind("notify ", 0) != 0)
                out.push_back(line);
        table.log.clear();
        return out;
    }
    // Reads the row again into its cell, as a redraw of the row does.
    void refresh() { m_view->refreshCustomComponentsForRow(0, false); }

    CRow row;
    t_jcolumn *column;

private:
    static std::pair<long, long> &component_options()
    {
        static std::pair<long, long> kind_options;
        return kind_options;
    }

    long m_kind, m_options;

public:
    Table table;

private:
    DataViewComponent *m_view;
};

// The component painted alone, over white.
inline juce::Image snapshot(juce::Component &c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    c.paintEntireComponent(g, false);
    return image;
}
