// The items of native menus: appending with the item text rules, texts,
// marks, enabling, shortcuts, command ids (by item and by id over every
// menu), copying, pop-ups with their scripted answers, and the operations
// kept for older plug-ins.
#include "jpatcherlib/views/menus/sysmenu.h"
#include "jpatcherlib/views/menus/sysmenu_internal.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>

#include "core/kernel/base/charset.h"
#include "core/kernel/base/strings.h"
#include "core/sched/qelem.h"

namespace {

// The pop-up answers the tests script, used before anything is shown.
std::deque<short> &scripted()
{
    static std::deque<short> answers;
    return answers;
}

// The menus the id calls search, in order: the Zun menu, the menu list,
// every other menu (a generated submenu is filled before it is attached),
// then the Help menu.
std::vector<t_sysmenu *> searched(void)
{
    // Asking for the Zun menu creates it if need be, so its command ids are found even before the
    // bar has been shown.
    std::vector<t_sysmenu *> where{sysmenu_appmenu()};
    std::vector<t_sysmenu *> listed = sysmenu_listed();
    where.insert(where.end(), listed.begin(), listed.end());
    if (t_sysmenu *help = sysmenu_helpmenu())
        where.push_back(help);
    return where;
}

// The first item carrying the id, and its menu.
t_sysitem *item_with(uint32_t id, t_sysmenu **in = nullptr)
{
    // Items start with command id 0, which means none; without this test a search for 0 would
    // return the first item that has no id.
    if (!id)
        return nullptr;
    for (t_sysmenu *m : searched())
        for (t_sysitem &i : m->items)
            if (i.cmdid == id) {
                if (in)
                    *in = m;
                // Points into the menu's item vector, so it holds only until items are added to or
                // removed from that menu.
                return &i;
            }
    return nullptr;
}

void copy_text(char *buf, const std::string &text)
{
    if (buf)
        strncpy_zero(buf, text.c_str(), SYSMENU_TEXTMAX);
}

// Null counts as invalid, so the text setters ignore it and keep the old text.
bool is_utf8(const char *text)
{
    return text && charset_isvalidutf8(text, 0, nullptr);
}

// The second item text rule: no text may read as a separator.
std::string shown_text(const char *text)
{
    std::string t = text ? text : "";
    if (t.empty())
        return " ";
    if (t[0] == '-' && t.size() > 1)
        return " " + t;
    return t;
}

t_sysitem placeholder(void)
{
    t_sysitem i;
    i.text = "C";   // the platform's text until the real one is set
    return i;
}

// The menu being tracked and the queue element that runs its function; the element is owned here
// and freed by the next sysmenu_track.
struct Tracking {
    t_sysmenu *menu = nullptr;
    t_qelem *qelem = nullptr;
};

Tracking &tracking()
{
    static Tracking t;
    return t;
}

} // namespace

// The gate for the calls that take an item number: a dead menu, item 0 or a number past the end
// gives null. The pointer is good until the menu's items change.
t_sysitem *sysmenu_item(t_sysmenu *m, short item)
{
    if (!sysmenu_islive(m) || item < 1 || item > (short)m->items.size())
        return nullptr;
    return &m->items[(size_t)item - 1];
}

// On failure it returns false and leaves *info as it was.
bool sysmenu_iteminfo(t_sysmenu *m, short item, t_sysmenu_iteminfo *info)
{
    const t_sysitem *i = sysmenu_item(m, item);
    if (!i || !info)
        return false;
    *info = {i->text, i->separator, i->enabled, i->mark, i->character, i->modifiers, i->glyph, i->cmdid, i->icon,
             i->submenu};
    return true;
}

short sysmenu_itemcount(t_sysmenu *m)
{
    return sysmenu_islive(m) ? (short)m->items.size() : 0;
}

void sysmenu_appenditem(t_sysmenu *m, const char *text)
{
    if (!sysmenu_islive(m) || !text)
        return;
    size_t n = strlen(text);
    // "Save/S" has six characters with "/" at index 4, so it is kept whole. "1/2" also has its "/"
    // second to last but starts with a digit, so it takes the second rule.
    if (n > 1 && text[n - 2] == '/' && !isdigit((unsigned char)text[0])) {
        sysmenu_appendrawitem(m, text);
        return;
    }
    // The item is added first and then given its text through sysmenu_settext. If the text is not
    // valid UTF-8 that call changes nothing, and the item keeps the placeholder's text.
    m->items.push_back(placeholder());
    sysmenu_settext(m, (short)m->items.size(), shown_text(text).c_str());
}

// Text that is null or not valid UTF-8 still adds an item, with an empty text, so the item numbers
// a caller counts on do not shift.
void sysmenu_appendrawitem(t_sysmenu *m, const char *text)
{
    if (!sysmenu_islive(m))
        return;
    t_sysitem i;
    i.text = is_utf8(text) ? text : "";
    m->items.push_back(i);
}

void sysmenu_appendseparator(t_sysmenu *m)
{
    if (!sysmenu_islive(m))
        return;
    t_sysitem i;
    i.separator = true;
    i.enabled = false;
    m->items.push_back(i);
}

// An item of n puts the new one at number n + 1: inserting after 2 makes it item 3 and moves the
// old item 3 to 4. Unlike sysmenu_appenditem, a null text is accepted and shows as one blank.
void sysmenu_insertitem(t_sysmenu *m, short item, const char *text)
{
    if (!sysmenu_islive(m) || item < 0 || item > (short)m->items.size())
        return;
    m->items.insert(m->items.begin() + item, placeholder());
    sysmenu_settext(m, (short)(item + 1), shown_text(text).c_str());
}

// Stores the text as given, without the placeholder or the text rules; a null text makes a
// disabled separator.
void sysmenu_insertafter(t_sysmenu *m, short after, const char *text, uint32_t cmdid)
{
    if (!sysmenu_islive(m) || after < 0 || after > (short)m->items.size())
        return;
    t_sysitem i;
    i.separator = !text;
    i.enabled = text != nullptr;
    i.text = text ? text : "";
    i.cmdid = cmdid;
    m->items.insert(m->items.begin() + after, i);
}

void sysmenu_settext(t_sysmenu *m, short item, const char *text)
{
    if (t_sysitem *i = sysmenu_item(m, item); i && is_utf8(text))
        i->text = text;
}

void sysmenu_gettext(t_sysmenu *m, short item, char *buf)
{
    const t_sysitem *i = sysmenu_item(m, item);
    copy_text(buf, i ? i->text : std::string());
}

void sysmenu_setitem(t_sysmenu *m, short item, long enable)
{
    if (t_sysitem *i = sysmenu_item(m, item))
        i->enabled = enable != 0;
}

void sysmenu_checkitem(t_sysmenu *m, short item, long check)
{
    // Only the low byte counts: 0x100 clears the mark and 0x101 sets it.
    if (t_sysitem *i = sysmenu_item(m, item))
        i->mark = (check & 0xFF) ? SYSMENU_CHECKMARK : 0;
}

void sysmenu_setmark(t_sysmenu *m, short item, long mark)
{
    if (t_sysitem *i = sysmenu_item(m, item))
        i->mark = mark;
}

void sysmenu_getcheck(t_sysmenu *m, short item, long *mark)
{
    const t_sysitem *i = sysmenu_item(m, item);
    // Writes 0 for an item that does not exist, where sysmenu_cmdid_getcheck leaves the caller's
    // value alone.
    if (mark)
        *mark = i ? i->mark : 0;
}

void sysmenu_setcmd(t_sysmenu *m, short item, long character)
{
    // Character and glyph exclude each other, so setting one clears the other; sysmenu_setshortcut
    // does the same for a glyph.
    if (t_sysitem *i = sysmenu_item(m, item))
        i->character = character, i->glyph = 0;
}

void sysmenu_setcmdmod(t_sysmenu *m, short item, long modifiers)
{
    // Bits outside the three modifiers are dropped, so 9 is stored as 1.
    if (t_sysitem *i = sysmenu_item(m, item))
        i->modifiers = modifiers & (SYSMENU_SHIFT | SYSMENU_OPTION | SYSMENU_CONTROL);
}

void sysmenu_setshortcut(t_sysmenu *m, short item, long kind, long key, long modifiers, long, long glyph)
{
    t_sysitem *i = sysmenu_item(m, item);
    if (!i || kind != 1)
        return;
    if (glyph) {
        i->glyph = glyph;
        i->character = 0;
    } else {
        sysmenu_setcmd(m, item, key);
    }
    // Zero leaves the modifiers set earlier in place; clearing them takes sysmenu_setcmdmod.
    if (modifiers)
        sysmenu_setcmdmod(m, item, modifiers);
}

void sysmenu_getcmd(t_sysmenu *m, short item, long *character)
{
    const t_sysitem *i = sysmenu_item(m, item);
    // A submenu takes precedence over a stored key. The caller's value is untouched when the item
    // does not exist.
    if (character && i)
        *character = i->submenu ? 27 : i->character;
}

void sysmenu_deleteitem(t_sysmenu *m, short item)
{
    if (sysmenu_item(m, item))
        m->items.erase(m->items.begin() + (item - 1));
}

void sysmenu_deleteallitems(t_sysmenu *m)
{
    // Item 1 is removed each round, as the rest move down by one. For a dead menu the count is 0
    // and the loop does not start.
    while (sysmenu_itemcount(m) > 0)
        sysmenu_deleteitem(m, 1);
}

void sysmenu_deleteitemsfrom(t_sysmenu *m, short item)
{
    if (sysmenu_item(m, item))
        m->items.erase(m->items.begin() + (item - 1), m->items.end());
}

void sysmenu_copyitems(t_sysmenu *src, short first, short count, t_sysmenu *dst, short after)
{
    if (!sysmenu_islive(src) || !sysmenu_islive(dst) || first < 1 || count < 1)
        return;
    // The items are gathered before the insertion, so src and dst may be the same menu: growing
    // its vector cannot disturb the items being read.
    std::vector<t_sysitem> copies;
    for (short k = first; k < first + count; k++)
        if (const t_sysitem *i = sysmenu_item(src, k))
            copies.push_back(*i);
    // A negative after inserts at the top, and one past the end is limited to the item count,
    // which appends.
    size_t at = after < 0 ? 0 : std::min((size_t)after, dst->items.size());
    dst->items.insert(dst->items.begin() + (long)at, copies.begin(), copies.end());
}

void sysmenu_assignsubmenu(t_sysmenu *m, short item, t_sysmenu *sub)
{
    t_sysitem *i = sysmenu_item(m, item);
    if (!i)
        return;
    // A null or dead sub detaches the present submenu. The item never owns the submenu, which is
    // still disposed of by its maker.
    i->submenu = sysmenu_islive(sub) ? sub : nullptr;
    if (i->submenu)
        sysmenu_insertsubmenu(sub);
}

long sysmenu_getsubmenu(t_sysmenu *m, short item, t_sysmenu **sub)
{
    const t_sysitem *i = sysmenu_item(m, item);
    // A submenu taken out of the menu list counts as none here, although the item still points to
    // it; inserting it again makes it visible to this call.
    if (!i || !i->submenu || !i->submenu->listed)
        return 0;
    if (sub)
        *sub = i->submenu;
    return 1;
}

long sysmenu_itemsubcount(t_sysmenu *m)
{
    // A submenu that leads back to a menu above it counts once.
    std::vector<t_sysmenu *> path;
    // The lambda receives itself as its first argument so that it can recurse. Two plain items and
    // one item with a three-item submenu give 2 + 3 = 5; an empty submenu adds 0.
    auto count = [&](auto &self, t_sysmenu *menu) -> long {
        if (std::find(path.begin(), path.end(), menu) != path.end())
            return 0;
        path.push_back(menu);
        long n = 0;
        for (short k = 1; k <= sysmenu_itemcount(menu); k++) {
            t_sysmenu *sub = nullptr;
            n += sysmenu_getsubmenu(menu, k, &sub) ? self(self, sub) : 1;
        }
        // The path holds only the menus above the current one, so a submenu attached in two places
        // is counted in both, while a loop is cut.
        path.pop_back();
        return n;
    };
    return sysmenu_islive(m) ? count(count, m) : 0;
}

// ---- By command id.

void sysmenu_cmdid_set(t_sysmenu *m, short item, uint32_t id)
{
    if (t_sysitem *i = sysmenu_item(m, item))
        i->cmdid = id;
}

void sysmenu_cmdid_settext(uint32_t id, const char *text)
{
    if (t_sysitem *i = item_with(id); i && is_utf8(text))
        i->text = text;
}

void sysmenu_cmdid_check(uint32_t id, long check)
{
    if (t_sysitem *i = item_with(id))
        i->mark = (check & 0xFF) ? SYSMENU_CHECKMARK : 0;
}

void sysmenu_cmdid_getcheck(uint32_t id, long *mark)
{
    if (const t_sysitem *i = item_with(id); i && mark)
        *mark = i->mark;
}

void sysmenu_cmdid_seticonindex(uint32_t id, long icon)
{
    if (t_sysitem *i = item_with(id))
        i->icon = icon;
}

void sysmenu_cmdid_enable(uint32_t id, long enable)
{
    // Tests the low 16 bits only, whereas sysmenu_setitem looks at the whole value: 0x10000
    // disables here and enables there.
    if (t_sysitem *i = item_with(id))
        i->enabled = (enable & 0xFFFF) != 0;
}

void sysmenu_cmdid_setcmd(uint32_t id, long character)
{
    if (t_sysitem *i = item_with(id))
        i->character = character, i->glyph = 0;
}

void sysmenu_cmdid_gettext(uint32_t id, char *buf)
{
    if (const t_sysitem *i = item_with(id))
        copy_text(buf, i->text);
}

void sysmenu_cmdid_delete(t_sysmenu *, uint32_t id)
{
    t_sysmenu *m = nullptr;
    // item_with also reports the menu that holds the item; the distance from the start of its
    // vector turns the item pointer into an index for erase.
    if (const t_sysitem *i = item_with(id, &m))
        m->items.erase(m->items.begin() + (i - m->items.data()));
}

// ---- Pop-ups.

void sysmenu_script_popup(const std::vector<short> &items)
{
    scripted().insert(scripted().end(), items.begin(), items.end());
}

size_t sysmenu_script_left(void)
{
    return scripted().size();
}

long sysmenu_popup(t_sysmenu *m, short top, short left, short item)
{
    if (!sysmenu_islive(m))
        return 0;
    // Listed first so that sysmenu_cmdid_popup can find the menu by id; the update that follows
    // may still fill or change its items before the choice is made.
    sysmenu_insertsubmenu(m);
    sysmenu_populate(m);
    std::pair<t_sysmenu *, short> chosen{nullptr, 0};
    if (!scripted().empty()) {
        short answer = scripted().front();
        // The answer is used up even when it names no item that can be chosen; 0 therefore scripts
        // a menu closed without a choice.
        scripted().pop_front();
        // As in a shown menu, separators and disabled items cannot be chosen.
        if (const t_sysitem *i = sysmenu_item(m, answer); i && i->enabled && !i->separator && !i->submenu)
            chosen = {m, answer};
    } else {
        chosen = sysmenu_toolkit_popup(m, top, left, item);
    }
    if (!chosen.first || chosen.second < 1)
        return 0;
    // Both halves go through uint16_t so that a negative id or item cannot spread its sign into
    // the other half. Menu id 5 and item 3 give 0x50003.
    return ((long)(uint16_t)chosen.first->id << 16) | (uint16_t)chosen.second;
}

uint32_t sysmenu_cmdid_popup(t_sysmenu *m, short top, short left, short item)
{
    long chosen = sysmenu_popup(m, top, left, item);
    if (!chosen)
        return 0;
    // The cast to short restores a negative id. The menu itself is tried first because the Zun and
    // Help menus are not in the list sysmenu_menufromid searches; otherwise the choice came from a
    // submenu.
    t_sysmenu *menu = (short)(chosen >> 16) == m->id ? m : sysmenu_menufromid((short)(chosen >> 16));
    const t_sysitem *i = sysmenu_item(menu, (short)(chosen & 0xFFFF));
    return i ? i->cmdid : 0;
}

long sysmenu_popupitem(void)
{
    return 0;
}

// ---- Kept for older plug-ins.

t_sysmenu *sysmenu_getnew(short)
{
    return nullptr;
}

void sysmenu_appendaccessories(t_sysmenu *)
{
}

long sysmenu_trackeditem(t_sysmenu *)
{
    return 0;
}

void sysmenu_track(t_sysmenu *m, method fn)
{
    Tracking &t = tracking();
    t.menu = sysmenu_islive(m) ? m : nullptr;
    // The earlier element is freed before a new one is made, so at most one function is tracking.
    // With a null fn this is all that happens, and sysmenu_keeptracking then does nothing.
    if (t.qelem) {
        qelem_free(t.qelem);
        t.qelem = nullptr;
    }
    // The function is handed the tracked menu, or null when m was not live.
    if (fn && (t.qelem = qelem_new(t.menu, fn)))
        qelem_set(t.qelem);
}

// Queues the function for one more run; a function that wants to go on calls this each time.
void sysmenu_keeptracking(void)
{
    if (tracking().qelem)
        qelem_set(tracking().qelem);
}

short sysmenu_gettrackitem(void)
{
    // sysmenu_trackeditem returns 0 for any menu, so this is 0 whether or not something is
    // tracked.
    return (short)(sysmenu_trackeditem(tracking().menu) & 0xFFFF);
}

void sysmenu_sethelptext(const char *)
{
    // The help item's number is 0: no item of the Help menu is it.
}

void sysmenu_accessory(void)
{
}

void sysmenu_restorehook(void)
{
}

long sysmenu_systemedit(void)
{
    return 0;
}

long sysmenu_sethook(void)
{
    return 0;
}
