// The registry of object categories: the zun object's "oblist" messages file
// class names under category names, both kept in name order without regard
// to case; object lists and help ask for them. Made by the first message and
// kept for the whole run. Main thread.
#include "core/files/search/loader.h"

#include <strings.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/symbol.h"

namespace {

struct Category {
    t_symbol *name;
    std::vector<t_symbol *> classes;
};

std::unique_ptr<std::vector<Category>> s_finder_categories;

bool before(t_symbol *a, t_symbol *b)
{
    return strcasecmp(a->s_name, b->s_name) < 0;
}

// Inserts the symbol at its place in name order (after equal names).
void insert_sorted(std::vector<t_symbol *> &list, t_symbol *s)
{
    list.insert(std::upper_bound(list.begin(), list.end(), s, before), s);
}

// A new array of the symbols for the caller; 0 and null when empty or no memory.
void hand_out(const std::vector<t_symbol *> &list, long *count, t_symbol ***out)
{
    *count = 0;
    *out = nullptr;
    if (list.empty())
        return;
    auto *array = (t_symbol **)sysmem_newptr((long)(list.size() * sizeof(t_symbol *)));
    if (!array)
        return;
    std::copy(list.begin(), list.end(), array);
    *count = (long)list.size();
    *out = array;
}

} // namespace

void finder_init(void)
{
    if (!s_finder_categories)
        s_finder_categories = std::make_unique<std::vector<Category>>();
}

long finder_symaddclass(t_object *, t_symbol *category, t_symbol *classname)
{
    if (!category || !classname)
        return 0;
    finder_init();
    std::vector<Category> &all = *s_finder_categories;
    auto it = std::find_if(all.begin(), all.end(), [&](const Category &c) { return c.name == category; });
    if (it == all.end()) {
        auto at = std::upper_bound(all.begin(), all.end(), category,
                                   [](t_symbol *s, const Category &c) { return before(s, c.name); });
        it = all.insert(at, Category{category, {}});
    }
    insert_sorted(it->classes, classname);
    return 0;
}

void finder_getcategories(long *count, t_symbol ***out)
{
    if (!count || !out)
        return;
    std::vector<t_symbol *> names;
    if (s_finder_categories)
        for (const Category &c : *s_finder_categories)
            names.push_back(c.name);
    hand_out(names, count, out);
}

void finder_getclasses(t_symbol *category, long *count, t_symbol ***out)
{
    if (!count || !out)
        return;
    *count = 0;
    *out = nullptr;
    if (!s_finder_categories)
        return;
    for (const Category &c : *s_finder_categories)
        if (c.name == category)
            hand_out(c.classes, count, out);
}

long finder_getcategories_forclassname(t_symbol *classname, long *count, t_symbol ***out)
{
    if (!count || !out)
        return -1;
    *count = 0;
    *out = nullptr;
    if (!s_finder_categories || s_finder_categories->empty())
        return 0;
    std::vector<t_symbol *> found;
    for (const Category &c : *s_finder_categories)
        if (std::find(c.classes.begin(), c.classes.end(), classname) != c.classes.end())
            found.push_back(c.name);
    hand_out(found, count, out);
    return !found.empty() && !*out ? -4 : 0;
}

void finder_test(void)
{
    if (!s_finder_categories)
        return;
    for (const Category &c : *s_finder_categories) {
        post("cat: %s", c.name->s_name);
        for (t_symbol *s : c.classes)
            post(" %s", s->s_name);
    }
}
