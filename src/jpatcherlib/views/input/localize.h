// Interface labels: the texts that buttons, dialog titles and the names of
// undoable edits show, looked up by a class name and a key in a table read
// at start-up from "zunelements.json" in the "interfaces" folder. A lookup
// that finds nothing gives the key back, so the program speaks its English
// keys when the file is missing. Main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/containers/dictionary.h"

// Sets the table up: reads "zunelements.json" from the "interfaces" folder
// of the search path; without that folder the table stays absent. A second
// call starts from an empty table.
ZUN_EXTERN void localize_init(void);
// Reads one interface elements file from the folder; -1 when the file is not
// there, else the result of reading it.
ZUN_EXTERN t_err localize_interface_fromfile(const char *name, short path);
// Reads the file as a dictionary and adds its class entries; the dictionary
// reader's result.
ZUN_EXTERN t_err localize_interface_fromjsonfile(const char *name, short path);
// Adds one class entry ("class" and its "elements"); it replaces an earlier
// entry of the same class.
ZUN_EXTERN void localize_class_fromdictionary(t_dictionary *d);
// Writes the label of the key in the class, or the key itself when there is
// none (texts of symbols: they live as long as the program); 0 when a
// label was found, -1 otherwise.
ZUN_EXTERN t_err localize_lookupstring(t_symbol *classname, t_symbol *key, const char **result);
