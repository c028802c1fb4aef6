// File dialogs and type lists: asking the user for a file to open, a file to
// save (with a menu of formats) or a folder, through the program's dialog
// service; the one-shot settings of the next dialog; the folders remembered
// per four-character type (kept in "zundialogpaths.txt" in the preferences
// folder between runs); and the type lists that dialogs and look-ups filter
// by.
//
// Dialogs run on the main thread and are modal; Command-period does not
// stop the scheduler while one is open.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

// Kinds of file dialog.
enum {
    FILEDIALOG_OPEN = 1,
    FILEDIALOG_SAVE = 2,
    FILEDIALOG_FOLDER = 3,
};

// What a hook answers.
enum {
    FILEDIALOG_CHOSEN = 0,       // the answer is filled in
    FILEDIALOG_CANCELLED = 1,    // the user cancelled
    FILEDIALOG_UNAVAILABLE = 2,  // the dialog cannot be shown (then: cancelled, with a console line)
};

// One entry of a save dialog's format menu.
typedef struct _filedialog_format {
    t_symbol *suffix;            // with its dot
    t_fourcc type;
    t_symbol *description;       // the menu item's text, unique within the menu
} t_filedialog_format;

// What a dialog shows. Texts and arrays belong to the caller.
typedef struct _filedialog_request {
    long r_kind;                 // FILEDIALOG_*
    const char *r_prompt;        // the window's title, or null
    const char *r_message;       // a message shown in the window, or null
    short r_folder;              // the folder to open in; 0: the dialog's own choice
    t_fourcc r_key;              // the dialog preference key (0: none)
    const char *r_name;          // save: the proposed file name
    const t_fourcc *r_types;     // open: only files of these types (with pathdialog_objectfilter)
    long r_ntypes;               //   their count; 0 or less: every file
    const t_filedialog_format *r_formats;  // save: the format menu
    long r_nformats;             //   its entries; 0: no menu
    long r_selected;             // save: the entry selected at the start, -1 for none
    long r_autoextension;        // save: picking an entry replaces the typed name's suffix
} t_filedialog_request;

// What the user chose.
typedef struct _filedialog_answer {
    char a_name[MAX_FILENAME_CHARS];  // the file's name (open, save); empty for a folder
    short a_path;                // the file's folder, or the folder chosen
    long a_format;               // save: the menu entry last picked, -1 for none
} t_filedialog_answer;

// ---- the dialogs -------------------------------------------------------------------
// The open dialog: files of the listed types (a count of 0 or less: any).
// 0 with the chosen file's name (MAX_FILENAME_CHARS), folder and type; -1
// when cancelled (the outputs untouched).
ZUN_EXTERN short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short numtypes);
// The save dialog proposing the name (MAX_FILENAME_CHARS, rewritten), with a
// menu of the listed types' formats; *type is the chosen format's type. 0
// when chosen; 1 when cancelled (*type is then the preselected type).
ZUN_EXTERN short saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                       short numtypes);
// The patcher save dialog: with binary given, the binary and text formats,
// and afterwards *binary 2 for binary, 0 for text; without, text only. 0 or 1.
ZUN_EXTERN short saveas_dialog(char *name, short *path, short *binary);
// The choose-folder dialog; 0 with the folder, -1 when cancelled.
ZUN_EXTERN short getfolder(short *path);

// ---- settings of the next dialogs ----------------------------------------------------
// The dialog preference key (a four-character code; 0 none) under which the
// next dialogs remember their folder.
ZUN_EXTERN void dialog_setkey(t_fourcc key);
// The folder of the next open dialog (once).
ZUN_EXTERN void opendialog_pathset(short path);
// The folder of the next save dialog (once), taken only when force is set or
// the "setdlgtofilepath" setting is on.
ZUN_EXTERN void saveasdialog_pathset(short path, short force);
// The prompts (window titles) and messages of the open and save dialogs;
// each returns the stored copy (null for a null text).
ZUN_EXTERN const char *open_promptset(const char *text);
ZUN_EXTERN const char *open_messageset(const char *text);
ZUN_EXTERN const char *saveas_promptset(const char *text);
ZUN_EXTERN const char *saveas_messageset(const char *text);
// Nonzero: picking a format replaces the typed name's suffix by the format's.
ZUN_EXTERN void saveas_autoextension(char on);
// The type the next save dialog starts with (once).
ZUN_EXTERN void saveas_setselectedtype(t_fourcc type);

// ---- remembered folders --------------------------------------------------------------
// Start-up: binds "dialog_setkey" and reads the remembered folders. Main thread.
ZUN_EXTERN void fileutils_init(void);
// The "setdialogpath" line (type text, folder path name): remembers the
// folder for the type made of the text's first four characters (padded with
// spaces); a path name that names no folder is ignored.
ZUN_EXTERN void fileutils_setdialogpath(t_symbol *type, t_symbol *pathname);
// Remembers the folder for the type (one folder a type).
ZUN_EXTERN void fileutils_savedialogpath(t_fourcc type, short path);
// The folder remembered for the type; 0, or -1 when none.
ZUN_EXTERN long fileutils_getdialogpath(t_fourcc type, short *path);
// Writes the remembered folders (those that still exist) to the preferences
// folder; the shutdown sequence calls it. Main thread.
ZUN_EXTERN void fileutils_saveprefs(void);

// ---- type lists ------------------------------------------------------------------------
// Type-list flags of typelist_make.
enum {
    TYPELIST_PATCHERS = 1,       // 'JSON', 'zunb', 'TEXT'
    TYPELIST_EXTERNALS = 2,      // 'iLaX', 'iLaF'
    TYPELIST_COLLECTIVES = 4,    // 'zn@c'
};
// Fills list (room for 6) with the types of the flags (externals, patchers,
// collectives, in that order) and their number.
ZUN_EXTERN void typelist_make(t_fourcc *list, long flags, short *count);
// 1 when the count is 0 or less or the type is in the list, else 0.
ZUN_EXTERN short typelist_included(t_fourcc type, const t_fourcc *list, short count);

// ---- helpers of the dialogs, for the display's side -----------------------------------
// 1 when the open dialog lets the item be chosen (or entered): folders that
// are not packages, files of the listed types or with one of their suffixes,
// packages with such a suffix.
ZUN_EXTERN long pathdialog_objectfilter(const t_filedialog_request *r, const char *name, short path);
// The format menu of a save dialog for the types (at most max entries); the count.
ZUN_EXTERN long pathdialog_initclientdata(const t_fourcc *types, long count, t_filedialog_format *formats,
                                          long max);
// 1 when the program's document types claim the suffix (without its dot) for the type.
ZUN_EXTERN long pathdialog_hasextension(t_fourcc type, const char *suffix);
// Replaces the typed name's last suffix, when it is one of the menu's, by the
// picked entry's suffix (name holds MAX_FILENAME_CHARS).
ZUN_EXTERN void pathdialog_adjustextension(const t_filedialog_request *r, long picked, char *name);
// The name the program's document types give the type, else its four characters (out: 256 bytes).
ZUN_EXTERN void pathdialog_getkindstring(t_fourcc type, char *out);
// The chosen file's name and folder.
ZUN_EXTERN void pathdialog_replytofile(const t_filedialog_answer *reply, char *name, short *path);

// ---- kept for older callers --------------------------------------------------------------
// The empty text.
ZUN_EXTERN const char *file_errorstring(void);
// Does nothing.
ZUN_EXTERN void fileouch(void);
// Writes the text to the debugger's output.
ZUN_EXTERN void hate(const char *text);
