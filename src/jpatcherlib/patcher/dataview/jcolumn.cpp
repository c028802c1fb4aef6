// The column object "jcolumn": its defaults, its program-wide id, its setters
// (those that views show tell the model's views, only on change) and getters.
#include "jpatcherlib/patcher/dataview/jdataview_internal.h"

#include <atomic>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Null until jcolumn_initclass has run. It serves both as that function's "already done" mark and
// as the class that new columns are allocated from.
t_class *s_jcolumn_class = nullptr;
// Ids of all columns of all models: the first column gets 1; never reused.
std::atomic<long> s_next_column_id{1};

// Reached through jcolumn_new and as the class's own constructor, so the defaults hold either way.
// Returns null when the allocation fails.
void *jcolumn_new_object(void)
{
    auto *c = (t_jcolumn *)object_alloc(s_jcolumn_class);
    if (!c)
        return nullptr;
    // Name and label start as the empty symbol, not null.
    c->name = jdv_syms().empty;
    // fetch_add returns the value before the addition, so the first column gets 1 and the second
    // 2. It is atomic, so two columns made at once still get different ids, and it comes after the
    // null check, so a failed allocation uses up no id.
    c->id = s_next_column_id.fetch_add(1);
    // A new column starts at its minimum width.
    c->width = 50;
    c->maxwidth = 100;
    c->minwidth = 50;
    c->label = jdv_syms().empty;
    c->sortable = 1;
    c->sortdirection = 1;
    c->draggable = 1;
    return c;
}

// Sends msg to the model's views with the column as its data. A column without a model has no one
// to tell, so setters called before jcolumn_setdataview only store.
void tell(t_jcolumn *c, t_symbol *msg)
{
    if (c->dataview)
        jdataview_notifycomponents(c->dataview, msg, c);
}

// Stores the value and tells the views, only when it changes.
template <typename T, typename V> void set_shown(t_jcolumn *c, T &field, V value, t_symbol *msg)
{
    // The value is converted to the field's type before the comparison, so it is tested as it
    // would be stored. Symbols are compared by pointer.
    if (field == (T)value)
        return;
    // Stored before the message goes out, so a view that reads the column while handling it gets
    // the new value.
    field = (T)value;
    tell(c, msg);
}

} // namespace

// Must run before a column is allocated. The static is set last, and later calls return at once.
void jcolumn_initclass(void)
{
    if (s_jcolumn_class)
        return;
    t_class *cl = class_new("jcolumn", (method)jcolumn_new_object, nullptr, sizeof(t_jcolumn), nullptr, 0);
    class_register(gensym("nobox"), cl);
    s_jcolumn_class = cl;
}

// Makes the class on first use, so callers need not call jcolumn_initclass themselves.
t_jcolumn *jcolumn_new(void)
{
    jcolumn_initclass();
    return (t_jcolumn *)jcolumn_new_object();
}

// The width is stored as given, without being held between the minimum and maximum.
void jcolumn_setwidth(t_jcolumn *c, long width) { set_shown(c, c->width, width, jdv_syms().columnwidthchanged); }
// Shares its message with the minimum width, so a receiver can't tell from the message alone which
// limit moved.
void jcolumn_setmaxwidth(t_jcolumn *c, long width) { set_shown(c, c->maxwidth, width, jdv_syms().columnminmaxchanged); }
void jcolumn_setminwidth(t_jcolumn *c, long width) { set_shown(c, c->minwidth, width, jdv_syms().columnminmaxchanged); }
// The message speaks of the name, but it is the label that changed; jcolumn_setname sends nothing.
void jcolumn_setlabel(t_jcolumn *c, t_symbol *label) { set_shown(c, c->label, label, jdv_syms().columnnamechanged); }
void jcolumn_sethideable(t_jcolumn *c, long flag) { set_shown(c, c->hideable, flag, jdv_syms().hideablechanged); }
void jcolumn_setsortable(t_jcolumn *c, long flag) { set_shown(c, c->sortable, flag, jdv_syms().sortablechanged); }
void jcolumn_setdraggable(t_jcolumn *c, long flag) { set_shown(c, c->draggable, flag, jdv_syms().draggablechanged); }

// The field holds the opposite of the flag. On a shown column, 0 sets hidden to 1 and tells the
// views, while 1 changes nothing; flags other than 0 and 1 are ignored.
void jcolumn_setvisible(t_jcolumn *c, long flag)
{
    if ((flag == 1 && c->hidden) || (flag == 0 && !c->hidden)) {
        c->hidden = flag == 0;
        tell(c, jdv_syms().visibilitychanged);
    }
}

// From here to jcolumn_setcheckbox the setters store without telling the views. A caller that
// needs them told follows up with jcolumn_update.
void jcolumn_setname(t_jcolumn *c, t_symbol *name) { c->name = name; }
// Keeps the pointer that tell uses; null makes later changes silent.
void jcolumn_setdataview(t_jcolumn *c, t_jdataview *dv) { c->dataview = dv; }
void jcolumn_setinsertbefore(t_jcolumn *c, t_symbol *name) { c->insertbefore = name; }
// Only a char is kept, so a flag of 256 would read back as 0.
void jcolumn_setnumeric(t_jcolumn *c, long flag) { c->numeric = (char)flag; }
void jcolumn_setcasesensitive(t_jcolumn *c, long flag) { c->casesensitive = (char)flag; }
void jcolumn_setoverridesort(t_jcolumn *c, long flag) { c->overridesort = (char)flag; }
void jcolumn_setinitiallysorted(t_jcolumn *c, long flag) { c->initiallysorted = flag; }
void jcolumn_setreference(t_jcolumn *c, t_ptr_int reference) { c->reference = reference; }
void jcolumn_setcustomsort(t_jcolumn *c, t_symbol *msg) { c->customsort = msg; }
void jcolumn_setcustompaint(t_jcolumn *c, t_symbol *msg) { c->custompaint = msg; }
void jcolumn_setrowcomponentmsg(t_jcolumn *c, t_symbol *msg) { c->rowcomponentmsg = msg; }
void jcolumn_setindentspacing(t_jcolumn *c, double spacing) { c->indentspacing = spacing; }
void jcolumn_setcellcluemsg(t_jcolumn *c, t_symbol *msg) { c->cellcluemsg = msg; }
void jcolumn_setcelltextcolormsg(t_jcolumn *c, t_symbol *msg) { c->celltextcolormsg = msg; }
void jcolumn_setcelltextstylemsg(t_jcolumn *c, t_symbol *msg) { c->celltextstylemsg = msg; }

// Replaces all three messages together; a null clears that one. The component setting stays as it
// was.
void jcolumn_setvaluemsg(t_jcolumn *c, t_symbol *value, t_symbol *beginchange, t_symbol *endchange)
{
    c->valuemsg = value;
    c->beginchangemsg = beginchange;
    c->endchangemsg = endchange;
}

void jcolumn_setcustommenu(t_jcolumn *c, t_symbol *setmsg, t_symbol *resultmsg)
{
    c->custommenu_setmsg = setmsg;
    c->custommenu_resultmsg = resultmsg;
}

// Writes the same value message as jcolumn_setvaluemsg, so the later call wins, but leaves the
// begin and end messages alone. A message turns component and numeric on; null turns both off,
// even if jcolumn_setnumeric had set numeric.
void jcolumn_setcheckbox(t_jcolumn *c, t_symbol *msg)
{
    c->valuemsg = msg;
    c->component = msg ? 1 : 0;
    c->numeric = msg ? 1 : 0;
}

// Sends the message whether or not anything changed, unlike the setters that compare first.
void jcolumn_update(t_jcolumn *c, t_symbol *msg)
{
    tell(c, msg);
}

long jcolumn_getid(t_jcolumn *c) { return c->id; }
t_symbol *jcolumn_getname(t_jcolumn *c) { return c->name; }
long jcolumn_getwidth(t_jcolumn *c) { return c->width; }
long jcolumn_getmaxwidth(t_jcolumn *c) { return c->maxwidth; }
long jcolumn_getminwidth(t_jcolumn *c) { return c->minwidth; }
long jcolumn_getautosize(t_jcolumn *c) { return c->autosize; }
t_symbol *jcolumn_getlabel(t_jcolumn *c) { return c->label; }
t_symbol *jcolumn_getinsertbefore(t_jcolumn *c) { return c->insertbefore; }
long jcolumn_getnumeric(t_jcolumn *c) { return c->numeric; }
long jcolumn_getcasesensitive(t_jcolumn *c) { return c->casesensitive; }
long jcolumn_getoverridesort(t_jcolumn *c) { return c->overridesort; }
long jcolumn_getinitiallysorted(t_jcolumn *c) { return c->initiallysorted; }
t_ptr_int jcolumn_getreference(t_jcolumn *c) { return c->reference; }
t_symbol *jcolumn_getcustomsort(t_jcolumn *c) { return c->customsort; }
t_symbol *jcolumn_getcustompaint(t_jcolumn *c) { return c->custompaint; }
long jcolumn_getsortable(t_jcolumn *c) { return c->sortable; }
long jcolumn_getdraggable(t_jcolumn *c) { return c->draggable; }
long jcolumn_gethideable(t_jcolumn *c) { return c->hideable; }
long jcolumn_getcomponent(t_jcolumn *c) { return c->component; }
double jcolumn_getindentspacing(t_jcolumn *c) { return c->indentspacing; }
t_symbol *jcolumn_getrowcomponentmsg(t_jcolumn *c) { return c->rowcomponentmsg; }
t_symbol *jcolumn_getvaluemsg(t_jcolumn *c) { return c->valuemsg; }
t_symbol *jcolumn_getbeginchangemsg(t_jcolumn *c) { return c->beginchangemsg; }
t_symbol *jcolumn_getendchangemsg(t_jcolumn *c) { return c->endchangemsg; }
t_symbol *jcolumn_getcustommenu_setmsg(t_jcolumn *c) { return c->custommenu_setmsg; }
t_symbol *jcolumn_getcustommenu_resultmsg(t_jcolumn *c) { return c->custommenu_resultmsg; }
t_symbol *jcolumn_getcellcluemsg(t_jcolumn *c) { return c->cellcluemsg; }
t_symbol *jcolumn_getcelltextcolormsg(t_jcolumn *c) { return c->celltextcolormsg; }
t_symbol *jcolumn_getcelltextstylemsg(t_jcolumn *c) { return c->celltextstylemsg; }
// Turns the stored hidden flag round, giving exactly 0 or 1.
long jcolumn_getvisible(t_jcolumn *c) { return c->hidden ? 0 : 1; }
