// The parameter object of a box and what the layer's files share about it:
// its record, the class, the mapping of values, the naming pass, ramped
// output and the box-side helpers. Not offered to plug-ins; may change.
// C++ only.
#pragma once

#include "core/kernel/base/types.h"
#include "parameter/parameter.h"

struct _atomarray;
struct _clock;
struct _qelem;
struct dictionary;

// The hidden kernel object of class "param_object" (in "nobox") that holds
// one box's parameter. The box keeps it in its obex under "_parameter"
// without owning it; it outlives the box and is freed by whoever takes it
// over, or by the parameter tables of its top patcher.
typedef struct _param_object {
    t_object p_ob;
    t_object *p_owner;             // the box; null once the box has gone (bogus states)
    char p_enabled;                // "parameter_enable" is on for the box
    t_atom_long p_type;            // PARAM_TYPE_*
    t_atom_long p_order;           // order among the device's parameters
    t_atom_long p_index;           // index given by the hub; -1 while none
    char p_linknames;              // the long name follows the scripting name and back
    t_symbol *p_longname;          // unique in the top patcher
    t_symbol *p_shortname;
    double p_mmin, p_mmax;         // range of the real value
    t_atom_long p_enumcount;       // enumeration items, each a symbol atom (owned)
    t_atom *p_enum;
    t_atom p_mval;                 // placeholder of "parameter_mval"
    double p_lmin, p_lmax;         // range of the linear value
    double p_lval;                 // current linear value
    struct _atomarray *p_blob;      // stored value of Stored Only and Blob parameters
    t_atom_long p_modmode;         // PARAM_MOD_*
    double p_modmin, p_modmax;
    char p_initial_enable;
    struct _atomarray *p_initial;
    char p_initial_applied;
    t_atom_long p_unitstyle;       // PARAM_UNIT_*
    double p_exponent;
    t_atom_long p_steps;           // 0 or 1: continuous
    double p_speedlim;             // milliseconds between two ramped outputs
    char p_defer;                  // ramped output on the main thread
    t_symbol *p_units;             // format of the Custom unit style
    t_symbol *p_info;
    t_object *p_attached_patcher;  // the patcher this object listens to
    t_symbol *p_hashtab_name;      // the top patcher's table name, once known
    struct _qelem *p_load_qelem;    // runs the naming pass
    t_atom_long p_bogus;           // 0 live, 1 mode off, 2 box freed, 3 freed while replaced
    char p_text[256];              // display text
    char p_initialized;            // the naming pass has completed
    char p_focus;
    t_symbol *p_annotation_name;
    char p_invisible;              // PARAM_VISIBILITY_*
    char p_direct_set;             // value reads answer direct_value; no speed limit or deferral
    double p_direct_value;
    t_atom_long p_tick_depth;      // above 0 while ramped output sets the value (atomic)
    char p_setting_varname;        // the long name is being copied into the scripting name
    double p_automation_value, p_automation_rate, p_automation_time, p_automation_remaining;
    double p_modulation_value, p_modulation_rate, p_modulation_time, p_modulation_remaining;
    t_atom_long p_automation_state;
    char p_dirty;                  // changed through the box's inspector entries
    t_symbol *p_assignment_text_midi, *p_assignment_text_key, *p_assignment_text_macro;
    t_atom_long p_learning_mode;
    t_symbol *p_fileref_path, *p_fileref_displaypath, *p_fileref_displayname;
    t_symbol *p_lost_boxpath;      // the owner's box path, remembered when it goes
    char p_readonly;               // inside a subpatcher loaded from a file
    char p_notify_host;
    t_object *p_valueof_attr;      // the box's "valueof" attribute
    t_atom_long p_valueof_setting; // its "valueof_setting": who is setting the box's value
    double p_output_time;          // scheduler time of the last ramped output
    struct _clock *p_speedlim_clock;
    struct _qelem *p_defer_qelem;
    t_atom_long p_autoclients;     // clients that asked for automation and modulation events
    char p_restored;
} t_param_object;

// Bogus states ("parameter_bogus").
enum : long {
    PARAM_BOGUS_LIVE = 0,
    PARAM_BOGUS_DISABLED = 1,      // parameter mode switched off on the box
    PARAM_BOGUS_FREED = 2,         // the box was freed
    PARAM_BOGUS_REPLACED = 3,      // the box was freed inside a "replace" transaction
};

// ---- The class (param_object.cpp, param_object_attrs.cpp).
// Makes and registers "param_object" with its methods and attributes; once.
void param_object_initclass(void);
t_class *param_object_class(void);
// Whether the object is a live parameter object.
bool param_object_is(const void *x);
// A new parameter object for the box (see param_object_new in the layer's
// documentation), or null.
t_param_object *param_object_new(t_object *owner);
void param_object_free(t_param_object *x);
// The owner's patcher, then its top patcher (setting hashtab_name when
// still empty); null without owner or patcher.
t_object *param_object_toplevelpatcher(t_param_object *x);
t_symbol *param_object_get_boxpath(t_param_object *x);
void param_object_get_automation_state(t_param_object *x);
// The host device under "##plugdevice##" of the top patcher of a box or of
// a parameter's owner; null when there is none.
t_object *object_parameter_getplugdevice(t_object *x);
// Copies one atom so that it can be kept (see the layer's documentation).
void parameter_atom_fix_strings(const t_atom *src, t_atom *dst, long free_strings);
// The blob store.
void param_object_parameter_setblobval(t_param_object *x, long ac, t_atom *av);
// The attribute-setting helpers the files share: the value reaches the
// attribute's own setter and the clients hear "attr_modified".
void param_object_setlong(t_param_object *x, t_symbol *attr, t_atom_long v);
void param_object_setfloat(t_param_object *x, t_symbol *attr, double v);
// Updates the inspector state the type, unit style and modulation mode
// give the box-side attributes and mirrors (type rule steps 4 and 5).
void param_object_update_inspector(t_param_object *x);
// Marks or clears the "disabled" property of the box-side attribute and of
// its inspector mirror.
void param_object_setdisabled(t_param_object *x, t_symbol *attr, bool disabled);

// ---- Mapping and display text (param_value.cpp).
// The effective range of the real value.
void param_object_range(const t_param_object *x, double *lo, double *hi);
double param_object_clip_and_step(const t_param_object *x, double v);
double param_object_parameter_do_lval_set(t_param_object *x, double v);
double param_object_linear2real(const t_param_object *x, double v);
double param_object_real2linear(const t_param_object *x, double v);
double param_object_distance2real(const t_param_object *x, double d);
double param_object_real2distance(const t_param_object *x, double v);
// Writes the display text of the linear value; 0, or -1 for a style above 10.
long param_object_parameter_valuetostring(t_param_object *x, double v, char *buf, long size);
// The display text with the box's own "valuetostring" (into a new block of
// 256 bytes at *out when out is given, else into the record's text).
const char *param_object_parameter_string_get(t_param_object *x, double v, char **out);
void param_object_parameter_cnote2str(long note, char *buf, long size, long octave_shift);
void param_object_parameter_note2num(long note, char *buf, long size);
double param_round(double v);

// ---- Naming (param_naming.cpp).
void param_object_loadfn(t_param_object *x);
long param_object_determine_readonly(t_param_object *x);
long param_object_find_by_order(t_param_object *x, long order);
t_symbol *param_object_patcher_to_hashtab_name(t_object *patcher);
// The name table and reverse table of a table name (null when missing).
struct hashtab *param_object_name_table(t_symbol *hashtab_name);
struct hashtab *param_object_reverse_table(t_symbol *hashtab_name);
// Takes the object out of the tables it is in.
void param_object_unregister_name(t_param_object *x);
// The hub of the top patcher, made with the tables when create is set.
t_object *parameter_get_hub_for_patcher(t_object *toppatcher, long create);
void object_parameter_getnames(t_object *box);
void param_hub_initclass(void);

// ---- Output (param_output.cpp).
void param_object_tick(t_param_object *x, double time, long force);
void param_object_deferq(t_param_object *x);
void param_object_slclock(t_param_object *x);
long param_object_parameter_lval_setter(t_param_object *x, double v);
void param_object_parameter_setlval(t_param_object *x, double v);
long param_object_set_automation_value(t_param_object *x, double v);
// The setter and getter of a box's "valueof" attribute.
t_err object_valueof_set(t_object *box, t_object *attr, long ac, t_atom *av);
t_err object_valueof_get(t_object *box, t_object *attr, long *ac, t_atom **av);
// The layer's critical region, around each write of a box's value from the
// parameter side.
void parameter_critical_enter(void);
void parameter_critical_exit(void);
void parameter_critical_new(void);
void parameter_critical_free(void);
// "valueof_setting" of the box's "valueof" attribute, kept in the record:
// 0 nobody, 1 a set is becoming automation, 2 ramped output applies a value,
// 3 the box's own setter runs.
long param_valueof_setting(t_object *valueof_attr);

// ---- The box side (param_box.cpp, param_box_attrs.cpp).
// The parameter object of a box (its obex "_parameter"), or null.
t_param_object *object_parameter_of(t_object *box);
// The parameter object behind a box's "valueof" attribute, or null.
t_param_object *object_parameter_getparameter(t_object *valueof_attr);
t_err object_parameter_do_dictionary_process(t_object *box, struct dictionary *d, t_param_object *x);
t_err object_parameter_enable(t_object *box, t_param_object *x);
long object_parameter_is_parameter(t_object *box);
t_object *object_parameter_get_hub(t_object *box);
t_symbol *object_parameter_type2symbol(long item);
void object_parameter_add_dummy_attrs(t_object *box);
void object_parameter_remove_dummy_attrs(t_object *box);
void object_parameter_anything(t_object *box, t_symbol *s, long ac, t_atom *av);
// Adds the box-side attributes to a new "valueof" attribute (the table).
void param_box_add_attributes(t_object *valueof_attr, t_param_object *x);
// The scripting-name setter without atoms: a box that has none gets one.
void param_box_ensure_scriptname(t_object *box);
// Links the names while "parameter_linknames" is on.
void param_box_link_names(t_object *box, t_param_object *x);

// ---- Classes (param_class.cpp) and the test class (param_tester.cpp).
void parameter_get_methods(t_object *box, t_symbol *name, long hooks, method *real, method *pre, method *post);
t_err parameter_default_bang(t_object *x);
void param_tester_init(void);

// ---- Host colours (param_global.cpp).
void param_global_init(void);
t_object *param_global_getinstance(void);
void param_global_free(void);
