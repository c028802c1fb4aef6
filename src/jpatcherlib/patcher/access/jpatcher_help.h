// What the clipboard holds, and the help, reference-page and query entry
// points of objects and class names. In this edition help files and
// reference pages open nothing: the class-name calls work out the names
// they would open; the query asks the global zun object for a file browser.
// Main thread.
#pragma once

#include "core/kernel/base/types.h"

// The sum of the data types on the clipboard (1 text, 2 old-format patcher
// text, 4 JSON patcher, 8 picture, 16 JSON attribute set).
ZUN_EXTERN long jclipboard_datatypes(void);

// ---- Entry points that do nothing in this edition.
ZUN_EXTERN void object_gethelpfilename(t_object *x, char *name);
ZUN_EXTERN void openhelp(const char *name);
ZUN_EXTERN void object_openhelp(t_object *x);
ZUN_EXTERN void object_getrefpagefilename(t_object *x, char *name);
ZUN_EXTERN void openrefpage(const char *name);
ZUN_EXTERN void object_openrefpage(t_object *x);
ZUN_EXTERN void object_openquery(t_object *x);

// ---- By class name.
// Work out the help name (the registered help name, else the loaded box
// class of that name) and the reference-page name; open nothing.
ZUN_EXTERN void classname_openhelp(const char *classname);
ZUN_EXTERN void classname_openrefpage(const char *classname);
// Sends the zun object "newfilebrowser" @default_query "ezquery text contains
// NAME", which opens a file browser searching for the name.
ZUN_EXTERN void classname_openquery(const char *classname);
