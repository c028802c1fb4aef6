// The parameter layer as box classes use it: a box class made
// parameter-capable at class set-up carries, while its "parameter_enable"
// is on, one parameter that the host can show, automate and store with its
// device. The class calls object_parameter_init from its constructor,
// object_parameter_dictionary_process while applying its saved dictionary,
// object_parameter_notify from its notify method and object_parameter_free
// from its free method; its value messages may go through
// class_parameter_addmethod. Main thread, unless a call says otherwise.
// Results are 0 for success and -1 for failure unless stated; predicates
// answer 1 or 0.
#pragma once

#include "core/kernel/base/types.h"

struct dictionary;

// Parameter types ("parameter_type").
enum ZUN_ENUM_TYPE(long) {
    PARAM_TYPE_FLOAT = 0,    // a real value between minimum and maximum
    PARAM_TYPE_INT = 1,      // whole numbers over at most 256 values
    PARAM_TYPE_ENUM = 2,     // an index into the enumeration items
    PARAM_TYPE_BLOB = 3,     // data stored with the device, never automated
    PARAM_TYPE_FILE = 4,     // a file reference
};

// Visibility ("parameter_invisible").
enum ZUN_ENUM_TYPE(long) {
    PARAM_VISIBILITY_AUTOMATED = 0,   // "Automated and Stored"
    PARAM_VISIBILITY_STORED = 1,      // "Stored Only"
    PARAM_VISIBILITY_HIDDEN = 2,      // "Hidden"
};

// Unit styles ("parameter_unitstyle").
enum ZUN_ENUM_TYPE(long) {
    PARAM_UNIT_INT = 0,
    PARAM_UNIT_FLOAT = 1,
    PARAM_UNIT_TIME = 2,
    PARAM_UNIT_HZ = 3,
    PARAM_UNIT_DB = 4,
    PARAM_UNIT_PERCENT = 5,
    PARAM_UNIT_PAN = 6,
    PARAM_UNIT_SEMITONES = 7,
    PARAM_UNIT_MIDINOTE = 8,
    PARAM_UNIT_CUSTOM = 9,
    PARAM_UNIT_NATIVE = 10,
};

// Modulation modes ("parameter_modmode").
enum ZUN_ENUM_TYPE(long) {
    PARAM_MOD_NONE = 0,
    PARAM_MOD_UNIPOLAR = 1,
    PARAM_MOD_BIPOLAR = 2,
    PARAM_MOD_ADDITIVE = 3,
    PARAM_MOD_ABSOLUTE = 4,
};

// The numbered settings of a parameter (object_parameter_getinfo, the info
// item of the notify record).
enum ZUN_ENUM_TYPE(long) {
    PARAM_DATA_TYPE_VALUE = 0,
    PARAM_DATA_TYPE_TYPE = 1,
    PARAM_DATA_TYPE_TYPE_ENABLE = 2,
    PARAM_DATA_TYPE_ORDER = 3,
    PARAM_DATA_TYPE_LONGNAME = 4,
    PARAM_DATA_TYPE_SHORTNAME = 5,
    PARAM_DATA_TYPE_MIN = 6,
    PARAM_DATA_TYPE_MAX = 7,
    PARAM_DATA_TYPE_ENUM = 8,
    PARAM_DATA_TYPE_MODMODE = 9,
    PARAM_DATA_TYPE_MODMIN = 10,
    PARAM_DATA_TYPE_MODMAX = 11,
    PARAM_DATA_TYPE_INITIAL_ENABLE = 12,
    PARAM_DATA_TYPE_INITIAL = 13,
    PARAM_DATA_TYPE_INITIAL_EDITABLE = 14,
    PARAM_DATA_TYPE_UNITSTYLE = 15,
    PARAM_DATA_TYPE_EXPONENT = 16,
    PARAM_DATA_TYPE_STEPS = 17,
    PARAM_DATA_TYPE_SPEEDLIM = 18,
    PARAM_DATA_TYPE_UNITS = 20,
    PARAM_DATA_TYPE_INFO = 21,
    PARAM_DATA_TYPE_FOCUS = 22,
    PARAM_DATA_TYPE_INVISIBLE = 23,
    PARAM_DATA_TYPE_AUTOMATION_VALUE = 24,
    PARAM_DATA_TYPE_AUTOMATION_STATE = 25,
    PARAM_DATA_TYPE_MODULATION_VALUE = 26,
    PARAM_DATA_TYPE_DIRTY = 27,
    PARAM_DATA_TYPE_ASSIGNMENT_TEXT_MIDI = 28,
    PARAM_DATA_TYPE_ASSIGNMENT_TEXT_KEY = 29,
    PARAM_DATA_TYPE_ASSIGNMENT_TEXT_MACRO = 30,
    PARAM_DATA_TYPE_LEARNING_MODE = 31,
    PARAM_DATA_TYPE_FILEREF_PATH = 32,
    PARAM_DATA_TYPE_FILEREF_DISPLAYPATH = 33,
    PARAM_DATA_TYPE_FILEREF_DISPLAYNAME = 34,
    PARAM_DATA_TYPE_DEVICESTATE = 35,
    PARAM_DATA_TYPE_DEFER = 36,
};

// Flags of class_parameter_addmethod: what its further arguments hold.
enum ZUN_ENUM_TYPE(long) {
    PARAM_METHOD_PRE = 0x1,       // the next further argument is the pre hook
    PARAM_METHOD_POST = 0x2,      // the following one is the post hook
    PARAM_METHOD_WRAPPER = 0x4,   // the first further argument is the method installed
    PARAM_METHOD_DIRECT = 0x8000, // the function itself is installed, never wrapped
};

// What object_parameter_notify fills for a parameter change.
typedef struct _parameter_notify_data {
    long type;       // the info item, -1 when the notification was none
    long ac;         // count of av
    t_atom *av;      // the new value, allocated: free with sysmem_freeptr
} t_parameter_notify_data;

// ---- Class set-up.
// Adds the class attribute "parameter_enable" (category "Parameter"); once
// per class before it is registered. Always 0.
ZUN_EXTERN t_err class_parameter_init(t_class *c);
// Binds a message through the parameter layer: with PARAM_METHOD_DIRECT the
// function is the method; with PARAM_METHOD_WRAPPER the first further
// argument is installed and the function becomes the real method; otherwise
// the default wrapper of the name is installed with the function as the real
// method and hooks as the flags say. The argument types (at most seven, 0
// ending them) follow. 0, or -2 for a null class.
ZUN_EXTERN t_err class_parameter_addmethod(t_class *c, method m, const char *name, long flags, ...);
// Ties the class's colour attribute to a named colour of the host's scheme
// through the object default CLASS_ATTRIBUTE. Always 0.
ZUN_EXTERN t_err class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname);

// ---- A box's life.
// From the constructor, after the box header is set up: makes the box's
// parameter object of the default type.
ZUN_EXTERN t_err object_parameter_init(t_object *x, long type);
// In place of the plain attribute processing of the box's saved dictionary.
ZUN_EXTERN t_err object_parameter_dictionary_process(t_object *x, struct dictionary *d);
// From the free method: detaches the box; the parameter object lives on.
ZUN_EXTERN t_err object_parameter_free(t_object *x);
// From the notify method, for every notification: 1 when it was a change of
// the parameter, described in data (free data->av), else 0.
ZUN_EXTERN long object_parameter_notify(t_object *x, t_symbol *s, t_symbol *msg, void *sender, void *notify_data,
                                        t_parameter_notify_data *data);

// ---- Settings and values.
// The setting of the item as a new atom array (free it); -1 when the item
// or the parameter is missing.
ZUN_EXTERN t_err object_parameter_getinfo(t_object *x, long item, long *ac, t_atom **av);
// Sets the item's setting; 0 without effect for a read-only one.
ZUN_EXTERN t_err object_parameter_setinfo(t_object *x, long item, long ac, t_atom *av);
// The display text of a linear value in *text, a new block of 256 bytes
// (free with sysmem_freeptr); -1 while parameter mode is off.
ZUN_EXTERN t_err object_parameter_string_get(t_object *x, double value, char **text);
// The value as kind 1 automation, else the current one, in form 0
// normalised, 2 real, else linear. Always 0.
ZUN_EXTERN t_err object_parameter_value_get(t_object *x, long kind, long form, double *value);
// The box's value as new atoms (free them).
ZUN_EXTERN t_err object_parameter_value_getvalueof(t_object *x, long *ac, t_atom **av);
// Makes the box's current value its initial value; -1 while parameter mode is off.
ZUN_EXTERN t_err object_parameter_current_to_initial(t_object *x);
// The host's colour of that name, else the built-in one; -1 (red, green and
// blue left alone, alpha 1) for a name the host has no colour of.
ZUN_EXTERN t_err object_parameter_color_get(t_object *x, t_symbol *name, t_jrgba *color);

// ---- Questions.
ZUN_EXTERN long object_parameter_is_initialized(t_object *x);   // named in its device
ZUN_EXTERN long object_parameter_is_plugged(t_object *x);       // its device is in the host
ZUN_EXTERN long object_parameter_is_automated(t_object *x);     // the host may automate it
// Asks the host for the focus; -1 without parameter mode, hub or parameter.
ZUN_EXTERN t_err object_parameter_wants_focus(t_object *x);

// ---- The default wrappers of class_parameter_addmethod, for classes that
// wrap a message themselves and then call these. Each returns 0.
ZUN_EXTERN t_err parameter_default_int(t_object *x, t_atom_long value);
ZUN_EXTERN t_err parameter_default_float(t_object *x, double value);
ZUN_EXTERN t_err parameter_default_anything(t_object *x, t_symbol *s, long ac, t_atom *av);
