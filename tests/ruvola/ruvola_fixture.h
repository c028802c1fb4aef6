// What the tests of the video extension's stand-in, the video object and
// the box share: the API stub bound to the runtime (as for any plug-in)
// with the program's externals folder on the search path, matrices made
// and read through the stand-in's messages, lists of matrices, and a
// catcher that logs the messages an outlet sends it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/kernel.h"
#include "ruvola/ruvola.h"
#include "system/machoglue.h"

namespace ruvola_testing {

// The API stub bound and the externals folder searched, for each test.
class BoundRuntime : public testing::Test {
protected:
    void SetUp() override
    {
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        ruv_init();
        char leaf[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(ZUN_EXTERNALS_DIR, &externals, leaf), 0);
        path_addsearchpath(externals, 0);
    }
    void TearDown() override { path_removepath(externals); }
    short externals = 0;
};

inline t_ruv_matrix_info info_of(void *m)
{
    t_ruv_matrix_info info{};
    ruv_object_method(m, _ruv_sym_getinfo, &info);
    return info;
}

inline unsigned char *data_of(void *m)
{
    char *data = nullptr;
    ruv_object_method(m, _ruv_sym_getdata, &data);
    return reinterpret_cast<unsigned char *>(data);
}

// A matrix, freed with its holder.
class Matrix {
public:
    explicit Matrix(std::vector<long> dims, long planes = 4, t_symbol *type = nullptr)
    {
        t_ruv_matrix_info info;
        ruv_matrix_info_default(&info);
        info.type = type ? type : _ruv_sym_char;
        info.planecount = planes;
        info.dimcount = long(dims.size());
        for (size_t d = 0; d < dims.size(); ++d)
            info.dim[d] = dims[d];
        m_matrix = ruv_object_new(_ruv_sym_ruv_matrix, &info);
    }
    ~Matrix() { ruv_object_free(m_matrix); }
    Matrix(const Matrix &) = delete;
    Matrix &operator=(const Matrix &) = delete;
    void *get() const { return m_matrix; }
    operator void *() const { return m_matrix; }
    unsigned char *data() const { return data_of(m_matrix); }
    t_ruv_matrix_info info() const { return info_of(m_matrix); }
    // Fills the matrix with bytes (a char matrix of that size).
    void fill(const std::vector<unsigned char> &bytes) const
    {
        std::copy(bytes.begin(), bytes.begin() + long(std::min<size_t>(bytes.size(), size_t(info().size))), data());
    }

private:
    void *m_matrix = nullptr;
};

// A list of matrices (held, not owned) as a frame's inputs or outputs, freed with its holder.
class List {
public:
    explicit List(std::vector<void *> items)
    {
        m_list = linklist_new();
        linklist_flags(m_list, ITEMFLAG_KEEP);
        for (void *m : items)
            linklist_append(m_list, m);
    }
    ~List() { object_free(m_list); }
    List(const List &) = delete;
    List &operator=(const List &) = delete;
    operator void *() const { return m_list; }

private:
    t_linklist *m_list;
};

// What a catcher heard, one text per message: "NAME arg arg".
inline std::vector<std::string> &caught()
{
    static std::vector<std::string> log;
    return log;
}

struct Catcher {
    t_object ob;
};

inline std::string atom_text(const t_atom &a)
{
    switch (atom_gettype(&a)) {
    case ATOMTYPE_LONG: return std::to_string(long(atom_getlong(&a)));
    case ATOMTYPE_FLOAT: {
        char text[32];
        snprintf(text, sizeof text, "%g", double(atom_getfloat(&a)));
        return text;
    }
    case ATOMTYPE_SYMBOL: return atom_getsym(&a)->s_name;
    default: return "?";
    }
}

inline void catcher_anything(Catcher *, t_symbol *s, long argc, t_atom *argv)
{
    std::string text = s->s_name;
    for (long i = 0; i < argc; ++i)
        text += " " + atom_text(argv[i]);
    caught().push_back(text);
}

// A new catcher; free it with object_free.
inline t_object *catcher_new()
{
    static t_class *c = [] {
        t_class *made = class_new("zunruvcatch", nullptr, nullptr, sizeof(Catcher), nullptr, 0);
        class_addmethod(made, reinterpret_cast<method>(catcher_anything), "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

} // namespace ruvola_testing
