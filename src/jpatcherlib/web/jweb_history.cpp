// Visits, the back-forward stack and the history list of a web view box:
// recording a visit moves its entry to the front, a new page visited while
// stepped back drops the newer addresses, and a page reached by back or
// forward is not pushed again.
#include "jpatcherlib/web/jweb_history.h"

#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/timebase.h"

namespace {

// Keeps two records of the pages a web view visits: a list of entries with title, view count and
// last access, and a stack of addresses for stepping back and forward. jweb_history_add updates
// the list and then hands the entry to jweb_history_pushtostack. The stack has its newest address
// at index 0, and position counts the steps back from it. Back and forward only move position and
// return an address; loading it is left to the caller. jweb_history_init must run before the first
// visit, because entries are objects of the class it registers.
t_class *s_history_class = nullptr;

// A site root ("scheme://host") gets the slash that ends it; other addresses
// stay as they are. Works on a copy: the caller's text is its own.
std::string normalised(const char *address)
{
    std::string s = address ? address : "";
    size_t slashes = 0;
    for (char c : s)
        slashes += c == '/';
    if (!s.empty() && slashes < 3 && s.back() != '/')
        s += '/';
    return s;
}

long same_url(void *entry, void *url)
{
    // Comparing pointers is enough, as gensym gives one symbol for equal text.
    return ((t_jweb_history *)entry)->url == (t_symbol *)url ? 1 : 0;
}

t_jweb_history *find_entry(t_linklist *list, t_symbol *url)
{
    void *found = nullptr;
    linklist_findfirst(list, &found, same_url, url);
    return (t_jweb_history *)found;
}

void send_entry(void *item, void *state)
{
    auto *x = (t_jweb_history_state *)state;
    auto *e = (t_jweb_history *)item;
    t_atom av[4];
    atom_setsym(&av[0], e->url);
    atom_setsym(&av[1], e->title);
    atom_setlong(&av[2], e->views);
    atom_setlong(&av[3], (t_atom_long)(int32_t)e->last_access);
    x->send(x->owner, gensym("history"), 4, av);
}

long older_first(void *a, void *b)
{
    // Equal times also answer 1, so entries visited in the same second count as already in order.
    return ((t_jweb_history *)a)->last_access <= ((t_jweb_history *)b)->last_access ? 1 : 0;
}

} // namespace

void jweb_history_init(void)
{
    if (s_history_class)
        return;
    t_class *c = class_new("jweb_history", (method)jweb_history_new, (method)jweb_history_free,
                           sizeof(t_jweb_history), nullptr, 0);
    class_register(gensym("nobox"), c);
    s_history_class = c;
}

t_jweb_history *jweb_history_new(void)
{
    auto *x = (t_jweb_history *)object_alloc(s_history_class);
    if (x) {
        // Starts with the empty symbol, not null; views starts at 0 because jweb_history_add
        // counts the first visit itself.
        x->url = x->title = gensym("");
        x->views = 0;
        x->last_access = 0;
    }
    return x;
}

// An entry holds only symbols and numbers, so it has nothing of its own to release.
void jweb_history_free(t_jweb_history *x) {}

void jweb_history_state_init(t_jweb_history_state *x, t_object *owner, t_jweb_history_send send)
{
    // Both lists are made on the first visit that needs them, so null means nothing recorded yet.
    x->list = x->stack = nullptr;
    x->position = 0;
    x->push = 1;
    x->owner = owner;
    x->send = send;
}

void jweb_history_state_free(t_jweb_history_state *x)
{
    if (x->list)
        object_free(x->list);
    if (x->stack)
        object_free(x->stack);
    // Clearing the pointers and position lets the state be freed twice or take new visits.
    x->list = x->stack = nullptr;
    x->position = 0;
}

t_jweb_history *jweb_history_add(t_jweb_history_state *x, const char *address, t_symbol *title)
{
    std::string url = normalised(address);
    if (!x || url.empty())
        return nullptr;
    if (!x->list && !(x->list = linklist_new())) {
        object_error(x->owner, "NO HISTORY!");
        return nullptr;
    }
    t_symbol *sym = gensym(url.c_str());
    t_jweb_history *e = find_entry(x->list, sym);
    // Takes the entry out without freeing it, as it goes back in at the front below. A revisited
    // entry keeps its count: 2 views become 3.
    if (e)
        linklist_chuckobject(x->list, e);
    else
        e = (t_jweb_history *)object_new(gensym("nobox"), gensym("jweb_history"));
    if (e) {
        e->url = sym;
        // A revisit without a title replaces the earlier title with the empty one.
        e->title = title ? title : gensym("");
        e->views++;
        e->last_access = (uint32_t)systime_seconds();
        linklist_insertindex(x->list, e, 0);
    }
    jweb_history_pushtostack(x, e);
    return e;
}

void jweb_history_pushtostack(t_jweb_history_state *x, t_jweb_history *entry)
{
    if (!x || !entry)
        return;
    if (!x->stack) {
        x->stack = linklist_new();
        if (!x->stack) {
            object_error(x->owner, "NO HISTORYSTACK! %s", entry->url->s_name);
            return;
        }
        // The items are symbols, which the stack does not own.
        linklist_flags(x->stack, ITEMFLAG_DATA);
    }
    if (x->push) {
        // With D, C, B, A on the stack and position 2, the page shown is B. Visiting E removes D
        // and C, brings position to 0 and leaves E, B, A.
        for (; x->position > 0; x->position--)
            linklist_deleteindex(x->stack, 0);
        // Loading the page already in front again adds no second step.
        if (linklist_getindex(x->stack, 0) != entry->url)
            linklist_insertindex(x->stack, entry->url, 0);
    }
    // A push of 0 therefore skips one visit only; the next is recorded again.
    x->push = 1;
}

t_symbol *jweb_history_back(t_jweb_history_state *x)
{
    if (!x || !x->stack)
        return nullptr;
    auto *s = (t_symbol *)linklist_getindex(x->stack, x->position + 1);
    // At the oldest address there is no further item, and position stays where it is.
    if (s)
        x->position++;
    return s;
}

t_symbol *jweb_history_forward(t_jweb_history_state *x)
{
    if (!x || !x->stack || x->position <= 0)
        return nullptr;
    auto *s = (t_symbol *)linklist_getindex(x->stack, x->position - 1);
    if (s)
        x->position--;
    return s;
}

long jweb_history_canback(t_jweb_history_state *x, long *result)
{
    long size = x ? linklist_getsize(x->stack) : 0;
    // With 3 addresses, position 2 is the oldest, and 3 equals 2 + 1, so there is no way back.
    long answer = size > 0 && size != x->position + 1 ? 1 : 0;
    if (result)
        *result = answer;
    return answer;
}

long jweb_history_canforward(t_jweb_history_state *x, long *result)
{
    long answer = x && linklist_getsize(x->stack) > 0 && x->position != 0 ? 1 : 0;
    if (result)
        *result = answer;
    return answer;
}

// Reorders the list only, leaving the stack and position alone. Later visits still go in at index
// 0.
void jweb_history_sort(t_jweb_history_state *x)
{
    if (x && x->list)
        linklist_sort(x->list, older_first);
}

void jweb_history_get(t_jweb_history_state *x)
{
    if (!x || !x->list || !x->send)
        return;
    // Entries go out in the list's present order, four values each, and the single "done" marks
    // the end. Before any visit there is no list, and not even "done" is sent.
    linklist_funall(x->list, send_entry, x);
    t_atom done;
    atom_setsym(&done, gensym("done"));
    x->send(x->owner, gensym("history"), 1, &done);
}
