// Private to the patcher library (patchers, boxes and cords); not offered to
// plug-ins, and may change. What the box files share: notifying a box's
// views, the box palette, the frozen-attribute steps of making a box, and
// the live box count. C++ only.
#pragma once

#include <string>

#include <cstdint>
#include "jpatcherlib/patcher/box/jbox.h"

#include <string>

struct dictionary;
struct _attr;

// The box notification key for the box's patcher (nothing without one).
void jbox_notifyviews(t_jbox *b, t_symbol *key);
// Refreshes the port lists from the held object, as jbox_io does, without
// placing the ports.
void jbox_takeports(t_jbox *b);
// The 16 box palette colours, from index 0.
const t_jrgba &jbox_palette(long index);
// The number of live boxes.
long jbox_instances(void);
// The held object's class, or the box's own.
t_class *jbox_heldclass(t_jbox *b);
// Reading a box dictionary back: instance attributes, attributes to freeze,
// saved attribute-attributes (kept until jbox_ready applies them).
void jbox_getinstanceattributes(t_jbox *b, struct dictionary *d);
void jbox_markfrozenattributes(t_jbox *b, struct dictionary *d);
void jbox_cacheattrattributes(t_jbox *b, struct dictionary *d);
void jbox_process_frozen_pendingattrs(t_jbox *b);
void jbox_getattrattributes(t_jbox *b);
// The keys of a box dictionary that making a box asks for, found in one
// visit of the dictionary under one lock, so that the many keys a box
// dictionary lacks cost no look-up each (jbox_new reads the entries of the
// attributes a box reads in the same visit). A key outside the table of
// asked keys may always be there. The set holds only while nothing adds
// keys unseen: after code that may add keys (a box text evaluated with the
// dictionary bound) it is read again.
class BoxKeys {
public:
    // The number of keys asked.
    static constexpr long k_count = 38;

    // Takes the dictionary's keys as they are now (none for no dictionary).
    void read(struct dictionary *d);
    // Takes the keys a visit of the table found (bit i: key i of the table).
    void take(uint64_t found) { has_ = found; }
    // False only when the dictionary lacked the key when read.
    bool may_have(t_symbol *key) const;

private:
    uint64_t has_ = 0;
};
// jbox_new, handing back the box dictionary's keys as they are when it
// returns, for a box class's constructor to read on with.
long jbox_new_withkeys(t_jbox *b, long flags, long argc, t_atom *argv, BoxKeys *keys);
// The patcher's "arguments" atoms (an abstraction's or subpatcher's); count 0
// when it has none. The atoms belong to the caller (sysmem_freeptr).
long jbox_patcherarguments(t_jbox *b, t_atom **av);
// The same atoms, read into room of the reader's own when they fit (a
// patcher has a few arguments or none), else into a block it frees.
class PatcherArguments {
public:
    explicit PatcherArguments(t_jbox *b);
    PatcherArguments(const PatcherArguments &) = delete;
    PatcherArguments &operator=(const PatcherArguments &) = delete;
    ~PatcherArguments();

    long count() const { return ac_; }
    t_atom *atoms() { return av_; }

private:
    t_atom room_[16];
    t_atom *av_ = nullptr;
    long ac_ = 0;
};
// Replaces the box text's argument placeholders by the patcher's arguments,
// keeping the unreplaced text as the box's "frozen_text".
void jbox_replacetextargs(t_jbox *b, long argc, t_atom *argv);
// Replaces argument placeholders in the dictionary's entries; what changed
// is kept under "replaced_args" and the attributes are marked frozen.
void jbox_replacedictionaryargs(t_jbox *b, struct dictionary *d, long argc, t_atom *argv);
// The font and text-colour attribute setters and getter (jbox_rect.cpp).
t_err jbox_attr_set_fontname(t_object *x, struct _attr *a, long ac, t_atom *av);
t_err jbox_attr_set_fontface(t_object *x, struct _attr *a, long ac, t_atom *av);
t_err jbox_attr_set_fontsize(t_object *x, struct _attr *a, long ac, t_atom *av);
t_err jbox_attr_set_textcolor(t_object *x, struct _attr *a, long ac, t_atom *av);
t_err jbox_attr_get_textcolor(t_object *x, struct _attr *a, long *ac, t_atom **av);
// The box text as one line of text (empty for none).
std::string jbox_atombuf_string(struct atombuf *text);
// A box whose text is its box text gets its text field when something first
// asks for it (a view, an edit, jbox_get_textfield): until then these bits
// of b_textfieldstate say how the field is to be made.
enum : int32_t {
    JBOX_FIELD_PENDING = 1,       // the field is still to make
    JBOX_FIELD_READY = 2,         // jbox_ready has run: the field is made ready
    JBOX_FIELD_NEWOBJ = 4,        // the object box's edit settings apply
    JBOX_FIELD_RETURN_ENTERS = 8, // ... with a return that ends the edit
};
// True when the box has a text field, made or still to make.
bool jbox_hastextfield(const t_jbox *b);
// The box's text field measured as "getlayoutinfo" measures it (one line
// at least), without making a field still to make; false without a field.
bool jbox_textfield_layoutinfo(t_jbox *b, double *width, double *height, long *lines, double *minwidth,
                               double *needheight);
// Gives an object box's text field its edit settings (jnewobj.cpp).
void jnewobj_setup_textfield(t_object *field, bool return_enters);
// Removes the box's "frozen_text" and frees its string.
void jbox_clearfrozentext(t_jbox *b);
