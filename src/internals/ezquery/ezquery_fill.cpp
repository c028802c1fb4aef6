// Where the class-name catalogue's rows come from: the creation object's
// table of built-in constructors, the classes filed in the "box" name space,
// and the external bundles and abstractions that the file-name cache holds
// for the search path. Main thread, when a catalogue is made.
#include "internals/ezquery/ezquery_fill_internal.h"

#include "core/database/sqldatabase.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathcache.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/ezquery/ezquery_internal.h"

namespace {

constexpr t_fourcc k_bundle_type = FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc k_patcher_types[] = {FOURCC('J', 'S', 'O', 'N'), FOURCC('z', 'u', 'n', 'b'),
                                        FOURCC('T', 'E', 'X', 'T')};

// Adds rows through one prepared insert.
class RowWriter {
public:
    explicit RowWriter(SqlDatabase &db)
        : insert_(db.prepare("INSERT INTO objects (name, role, flags, validity) VALUES (?1, ?2, ?3, ?4)"))
    {
    }
    bool ok() const { return insert_.ok() && !failed_; }
    void add(const char *name, const char *role, long flags, long validity)
    {
        if (!name || !*name || failed_)
            return;
        insert_.reset();
        insert_.bind(1, name);
        insert_.bind(2, role);
        insert_.bind(3, (int64_t)flags);
        insert_.bind(4, (int64_t)validity);
        failed_ = !insert_.run();
    }

private:
    SqlStatement insert_;
    bool failed_ = false;
};

// The creation object's rows; the first two ("anything", which hands every
// other name to the loader, and the old format's "vpatcher") are skipped by
// class installation too, and nobody types them.
void add_creation_rows(RowWriter &rows)
{
    t_object *creator = gensym("#N")->s_thing;
    if (!creator || !object_isalive(creator))
        return;
    t_messlist *m = creator->o_messlist;
    for (long i = 0; m[i].m_sym; i++)
        rows.add(m[i].m_sym->s_name, "object", EZQUERY_FLAG_BUILTIN | (i < 2 ? EZQUERY_FLAG_HIDDEN : 0), 1);
}

void add_box_classes(RowWriter &rows)
{
    t_symbol *box = gensym("box");
    long count = 0;
    t_symbol **names = nullptr;
    if (class_namespace_getclassnames(box, &count, &names) != 0)
        return;
    for (long i = 0; i < count; i++) {
        t_class *c = class_getifloaded(box, names[i]);
        long flags = c && class_is_ui(c) ? EZQUERY_FLAG_BOX : 0;
        if (names[i] == gensym("ezquery"))
            flags |= EZQUERY_FLAG_HIDDEN;   // the catalogue itself
        rows.add(names[i]->s_name, "object", flags, 1);
    }
    sysmem_freeptr(names);
}

// One item of the file-name cache: a bundle is a class, a patcher file an
// abstraction.
void add_file(t_hashtab_entry *e, void *arg)
{
    auto &rows = *static_cast<RowWriter *>(arg);
    auto *file = (t_file_entry *)e->value;
    if (!file || !file->fe_name || file->fe_stale)
        return;
    const char *name = file->fe_name->s_name;
    char base[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    if (fileformat_match(name, &k_bundle_type, 1, base, &type)) {
        rows.add(base, "object", EZQUERY_FLAG_BUNDLE, 1);
        return;
    }
    t_symbol *kind = nullptr;
    if (fileformat_match(name, k_patcher_types, 3, base, &type) && filekind_getname(name, file->fe_path, &kind) == 0 &&
        kind == gensym("patcher"))
        rows.add(base, "patcher", 0, 1);
}

void add_search_path(RowWriter &rows)
{
    if (t_pathcache_fast *cache = path_getcache())
        hashtab_funall(cache->pc_fullnames, add_file, &rows);
}

} // namespace

bool ezquery_fill(SqlDatabase &db)
{
    if (!db.exec("BEGIN; DELETE FROM objects;"))
        return false;
    {
        RowWriter rows(db);
        add_creation_rows(rows);
        add_box_classes(rows);
        add_search_path(rows);
        if (!rows.ok()) {
            db.exec("ROLLBACK");
            return false;
        }
    }
    return db.exec("COMMIT");
}
