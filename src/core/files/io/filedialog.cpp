// The open, save and choose-folder dialogs: what each shows and filters,
// what comes back, the one-shot settings of the next dialog, and asking
// through the filedialog seam (scripted answers first; with no
// display a console line and "cancelled"). Loaders, the shell and plug-ins
// call these on the main thread.
#include "core/files/io/filedialog.h"

#include "core/files/io/filedialog_seam.h"

#include <strings.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/base/strings.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path_internal.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sched.h"

namespace {

// Capacity of the format menu that saveasdialog_extended keeps on its stack and passes on as the
// limit when the menu is filled.
constexpr long k_max_formats = 128;
// Counted in bytes, not characters, so cutting a name to this length has to look for a character
// boundary.
constexpr size_t k_max_saved_name = 255;
// The two types saveas_dialog offers. k_text as the only type of a save dialog also means that no
// format menu is shown.
constexpr t_fourcc k_binary_patcher = FOURCC('z', 'u', 'n', 'b');
constexpr t_fourcc k_text = FOURCC('T', 'E', 'X', 'T');


// One prepared answer, used up by the next dialog of its kind. When chosen is false the dialog
// counts as cancelled; format is an index into the save dialog's menu, and an index outside the
// menu selects entry 0.
struct Scripted {
    long kind;
    bool chosen;
    std::string name;
    short path;
    long format;
};

// Guards the queue of scripted answers and nothing else; the settings below are plain globals,
// which rely on the dialogs being called on the main thread.
std::mutex s_script_lock;
std::deque<Scripted> s_script;

// Settings of the next dialogs.
t_fourcc s_key = 0;
// Cleared before the dialog is shown, so a cancelled dialog uses it up as well.
short s_open_folder = 0;          // one-shot
// Taken by the next save dialog even when that dialog proposes no name, in which case the folder
// is dropped unused.
short s_save_folder = 0;          // one-shot
t_fourcc s_save_selected = 0;     // one-shot
// Unlike the one-shots above, this and the texts below stay in force until they are set again.
long s_autoextension = 0;
// Each text has a flag beside it, because an empty text that was set must reach the display as ""
// and an unset one as null.
std::string s_open_prompt, s_open_message, s_save_prompt, s_save_message;
bool s_has_open_prompt = false, s_has_open_message = false, s_has_save_prompt = false,
     s_has_save_message = false;
// Where an unkeyed dialog was last left, for the session.
short s_last_unkeyed = 0;

// The pointer refers to the stored string itself, so it holds only until that text is set again.
const char *stored(const std::string &text, bool has)
{
    return has ? text.c_str() : nullptr;
}

const char *set_text(std::string &text, bool &has, const char *value)
{
    has = value != nullptr;
    text = value ? value : "";
    return stored(text, has);
}

// Takes the oldest answer of the wanted kind and leaves the others in their order. With open A,
// save B, open C queued, a save dialog gets B and the next open dialog still gets A.
bool take_scripted(long kind, Scripted &out)
{
    std::lock_guard<std::mutex> guard(s_script_lock);
    for (auto at = s_script.begin(); at != s_script.end(); ++at)
        if (at->kind == kind) {
            out = *at;
            s_script.erase(at);
            return true;
        }
    return false;
}

const char *title_of(const t_filedialog_request &r)
{
    if (r.r_prompt && *r.r_prompt)
        return r.r_prompt;
    return r.r_kind == FILEDIALOG_OPEN ? "Open" : r.r_kind == FILEDIALOG_SAVE ? "Save As" : "Choose Folder";
}

// Asks: a scripted answer, else the display's dialog, else cancelled with a
// console line. The scheduler ignores Command-period meanwhile.
long ask(const t_filedialog_request &r, t_filedialog_answer &a)
{
    // A display that fills in nothing thus leaves an empty name, path 0 and format -1 rather than
    // leftovers.
    a = t_filedialog_answer{};
    a.a_format = -1;
    Scripted s;
    // Starting from "unavailable" lets a display without a hook for this kind end in the same
    // branch as a hook that answers so itself.
    long result = FILEDIALOG_UNAVAILABLE;
    if (take_scripted(r.r_kind, s)) {
        result = s.chosen ? FILEDIALOG_CHOSEN : FILEDIALOG_CANCELLED;
        path_copyname(a.a_name, s.name);
        a.a_path = s.path;
        a.a_format = s.format;
    } else {
        const t_filedialog_seam &display = filedialog_seam();
        auto hook = r.r_kind == FILEDIALOG_OPEN ? display.open
                    : r.r_kind == FILEDIALOG_SAVE ? display.save
                                                  : display.choosefolder;
        if (hook) {
            // The former setting is put back rather than switched off, so a caller that already
            // ignored cancelling keeps it that way.
            short was = sched_ignorecancel(1);
            result = hook(&r, &a);
            sched_ignorecancel(was);
        }
    }
    if (result == FILEDIALOG_UNAVAILABLE) {
        post("%s: no display to ask on: cancelled", title_of(r));
        return FILEDIALOG_CANCELLED;
    }
    if (result != FILEDIALOG_CHOSEN)
        return FILEDIALOG_CANCELLED;
    // What comes back names one item in an existing folder, nothing more.
    bool folder_only = r.r_kind == FILEDIALOG_FOLDER;
    // Scripted answers pass the same test as the display's. The path must be known to the path
    // table and not be positive; the name is checked except for a folder dialog, where the path
    // alone is the answer.
    if (!path_indexlookup(a.a_path) || a.a_path > 0 || (!folder_only && !path_namesafe(a.a_name))) {
        zun::error("%s: the dialog answered no usable file", title_of(r));
        return FILEDIALOG_CANCELLED;
    }
    return FILEDIALOG_CHOSEN;
}

// Gives the path back only while it can still be turned into a path name, else 0, which the
// dialogs take as no preferred folder.
short existing(short path)
{
    char name[MAX_PATH_CHARS];
    return path && path_topathname(path, nullptr, name) == 0 ? path : 0;
}

// Where a dialog opens: the one-shot folder, else the folder remembered
// under its key, else (unkeyed) under the first listed type that has one,
// else where an unkeyed dialog was last left.
short start_folder(short oneshot, const t_fourcc *types, long count)
{
    // The one-shot folder is used as given, without the check that remembered folders go through.
    if (oneshot)
        return oneshot;
    short found = 0;
    // A key settles the matter: if nothing usable is remembered under it the result is 0, with no
    // fallback to the types or the session's last folder.
    if (s_key)
        return fileutils_getdialogpath(s_key, &found) == 0 ? existing(found) : 0;
    // Types may be null, as from getfolder; the loop is then skipped.
    for (long i = 0; i < count && types; i++)
        if (fileutils_getdialogpath(types[i], &found) == 0 && existing(found))
            return found;
    return existing(s_last_unkeyed);
}

void remember(t_fourcc type, short folder)
{
    // The counterpart of start_folder: with a key set, only the key's folder changes, so keyed
    // dialogs don't move the starting point of unkeyed ones.
    if (s_key) {
        fileutils_savedialogpath(s_key, folder);
        return;
    }
    // Type 0 comes from the folder dialog or a file whose type was not found; only the session's
    // folder is updated then.
    if (type)
        fileutils_savedialogpath(type, folder);
    s_last_unkeyed = folder;
}

// The entry of the menu whose suffix the name carries, -1 for none.
long entry_for_name(const t_filedialog_format *formats, long count, const char *name)
{
    char suffix[MAX_FILENAME_CHARS];
    fileformat_suffix(name ? name : "", suffix);
    // Letter case is ignored, the first matching entry wins, and a name without a suffix matches
    // none.
    for (long i = 0; suffix[0] && i < count; i++)
        if (!strcasecmp(formats[i].suffix->s_name, suffix))
            return i;
    return -1;
}

} // namespace

// ---- the dialogs -------------------------------------------------------------------------

short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short numtypes)
{
    t_filedialog_request r = {};
    r.r_kind = FILEDIALOG_OPEN;
    r.r_prompt = stored(s_open_prompt, s_has_open_prompt);
    r.r_message = stored(s_open_message, s_has_open_message);
    r.r_folder = start_folder(s_open_folder, typelist, numtypes);
    s_open_folder = 0;
    r.r_key = s_key;
    // The list is borrowed from the caller, which is enough because the request does not outlive
    // this call.
    r.r_types = typelist;
    r.r_ntypes = numtypes;
    r.r_selected = -1;
    t_filedialog_answer a;
    if (ask(r, a) != FILEDIALOG_CHOSEN)
        return -1;
    t_fileref fr;
    t_pathobject *folder = path_indexlookup(a.a_path);
    // Stays 0 when no file reference can be made; the choice still counts, and the caller receives
    // type 0.
    t_fourcc chosen = 0;
    if (folder && pathobject_getfileref_name(folder, &fr, a.a_name) == 0)
        chosen = fileref_getfiletype(&fr, 1);
    remember(chosen, a.a_path);
    if (name)
        path_copyname(name, a.a_name);
    if (path)
        *path = a.a_path;
    if (type)
        *type = chosen;
    return 0;
}

// Answers 0 for a saved name and 1 for cancelled, where open_dialog and getfolder answer -1 for
// cancelled.
short saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short numtypes)
{
    // Without types this becomes a text-only save. saveas_dialog calls back with one type, so the
    // recursion ends there, and the one-shots are still unread for that inner call. The caller's
    // type is not written on this route.
    if (numtypes <= 0)
        return saveas_dialog(name, path, nullptr);
    short folder = s_save_folder;
    t_fourcc preselected = s_save_selected;
    s_save_folder = 0;
    s_save_selected = 0;
    // Written before asking, so after a cancel the caller finds the preselected type here and not
    // its own former value.
    if (type)
        *type = preselected;
    t_filedialog_format formats[k_max_formats];
    long count = pathdialog_initclientdata(typelist, numtypes, formats, k_max_formats);
    bool menu = !(numtypes == 1 && typelist[0] == k_text);
    t_filedialog_request r = {};
    r.r_kind = FILEDIALOG_SAVE;
    r.r_prompt = stored(s_save_prompt, s_has_save_prompt);
    r.r_message = stored(s_save_message, s_has_save_message);
    r.r_folder = start_folder(name && *name ? folder : 0, typelist, numtypes);
    r.r_key = s_key;
    r.r_name = name ? name : "";
    r.r_formats = menu ? formats : nullptr;
    r.r_nformats = menu ? count : 0;
    // Only a proposed name can select an entry, and only in a menu with a real choice of two or
    // more.
    r.r_selected = menu && count >= 2 && name && *name ? entry_for_name(formats, count, name) : -1;
    r.r_autoextension = s_autoextension;
    t_filedialog_answer a;
    if (ask(r, a) != FILEDIALOG_CHOSEN)
        return 1;
    // An index outside the menu falls back to the first entry: with two formats, both -1 and 5
    // give 0. With an empty menu the next line takes the first type of the list.
    long picked = a.a_format >= 0 && a.a_format < count ? a.a_format : 0;
    t_fourcc chosen = count > 0 ? formats[picked].type : typelist[0];
    if (name) {
        path_copyname(name, a.a_name);
        size_t n = strnlen(name, k_max_saved_name);
        // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With 254
        // ASCII bytes and then a two-byte character, n starts at 255, finds the second half there
        // and moves to 254, which drops the whole character. A shorter name ends at n already and
        // stays whole.
        while (n > 0 && name[n] && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            n--;                 // at most 255 bytes, not a character cut in two
        name[n] = 0;
    }
    if (path)
        *path = a.a_path;
    if (type)
        *type = chosen;
    remember(chosen, a.a_path);
    return 0;
}

short saveas_dialog(char *name, short *path, short *binary)
{
    const t_fourcc both[] = {k_binary_patcher, k_text};
    t_fourcc type = 0;
    // Without a place for the binary answer, the list starts at its second element, so text is the
    // only type offered.
    short r = binary ? saveasdialog_extended(name, path, &type, both, 2)
                     : saveasdialog_extended(name, path, &type, both + 1, 1);
    // 2 for the binary type and 0 for text; left untouched after a cancel.
    if (r == 0 && binary)
        *binary = type == k_binary_patcher ? 2 : 0;
    return r;
}

short getfolder(short *path)
{
    t_filedialog_request r = {};
    r.r_kind = FILEDIALOG_FOLDER;
    // No one-shot and no types are given, so the dialog opens at the key's folder or, without a
    // key, at the session's last one.
    r.r_folder = start_folder(0, nullptr, 0);
    r.r_key = s_key;
    r.r_selected = -1;
    t_filedialog_answer a;
    if (ask(r, a) != FILEDIALOG_CHOSEN)
        return -1;
    remember(0, a.a_path);
    if (path)
        *path = a.a_path;
    return 0;
}

// ---- settings ----------------------------------------------------------------------------

void dialog_setkey(t_fourcc key) { s_key = key; }
void opendialog_pathset(short path) { s_open_folder = path; }

void saveasdialog_pathset(short path, short force)
{
    auto setting = shell_seam().savetofilepath;
    // When neither force nor the shell's setting allows it, a folder set earlier stays in place.
    if (force || (setting && setting()))
        s_save_folder = path;
}

const char *open_promptset(const char *text) { return set_text(s_open_prompt, s_has_open_prompt, text); }
const char *open_messageset(const char *text) { return set_text(s_open_message, s_has_open_message, text); }
const char *saveas_promptset(const char *text) { return set_text(s_save_prompt, s_has_save_prompt, text); }
const char *saveas_messageset(const char *text) { return set_text(s_save_message, s_has_save_message, text); }
void saveas_autoextension(char on) { s_autoextension = on != 0; }
void saveas_setselectedtype(t_fourcc type) { s_save_selected = type; }

// ---- the display's dialogs and scripted answers ---------------------------------------------

ZUN_SEAM_DEFINE(filedialog, t_filedialog_seam, k_filedialog_seam_slots)

void filedialog_script(long kind, const char *name, short path, long format)
{
    std::lock_guard<std::mutex> guard(s_script_lock);
    // A null name scripts a cancel. Path and format are stored unchecked; the path is tested when
    // the answer is used.
    s_script.push_back(Scripted{kind, name != nullptr, name ? name : "", path, format});
}

// The count returned is of answers that no dialog took, so a script can tell whether all its
// answers were used.
long filedialog_script_clear(void)
{
    std::lock_guard<std::mutex> guard(s_script_lock);
    long n = long(s_script.size());
    s_script.clear();
    return n;
}

// ---- helpers of the display's side ---------------------------------------------------------

long pathdialog_objectfilter(const t_filedialog_request *r, const char *name, short path)
{
    // Without a type list there is nothing to filter by, so everything is shown.
    if (!r || !name || r->r_ntypes <= 0 || !r->r_types)
        return 1;
    t_fileref fr;
    t_pathobject *folder = path_indexlookup(path);
    if (!folder || pathobject_getfileref_name(folder, &fr, name) != 0)
        return 0;
    if (fileref_isfolder(&fr))
        return 1;                // folders can be walked into
    for (long i = 0; i < r->r_ntypes; i++)
        if (fr.type && fr.type == r->r_types[i])
            return 1;
    char suffix[MAX_FILENAME_CHARS];
    fileformat_suffix(name, suffix);
    // A file whose own type did not match may still be shown by its suffix, compared with each
    // suffix registered for each wanted type.
    for (long i = 0; suffix[0] && i < r->r_ntypes; i++) {
        t_symbol *suffixes[64];
        long n = 0;
        fileformat_typetosuffix(r->r_types[i], suffixes, &n);
        for (long k = 0; k < n; k++)
            if (!strcasecmp(suffixes[k]->s_name, suffix))
                return 1;
    }
    return 0;
}

void pathdialog_adjustextension(const t_filedialog_request *r, long picked, char *name)
{
    if (!r || !name || !r->r_autoextension || picked < 0 || picked >= r->r_nformats)
        return;
    long current = entry_for_name(r->r_formats, r->r_nformats, name);
    // Only a suffix that belongs to the menu is replaced; any other ending is taken as part of the
    // name and kept.
    if (current < 0)
        return;
    char suffix[MAX_FILENAME_CHARS];
    fileformat_suffix(name, suffix);
    // The old suffix is cut off the end by its length before the picked format's suffix is
    // appended.
    std::string base(name, strlen(name) - strlen(suffix));
    path_copyname(name, base + r->r_formats[picked].suffix->s_name);
}

void pathdialog_replytofile(const t_filedialog_answer *reply, char *name, short *path)
{
    // Without a reply both outputs keep their former values.
    if (!reply)
        return;
    if (name)
        path_copyname(name, reply->a_name);
    if (path)
        *path = reply->a_path;
}

// ---- kept for older callers ------------------------------------------------------------------

const char *file_errorstring(void) { return ""; }
void fileouch(void) {}

void hate(const char *text)
{
    debug_printf("%s\n", text ? text : "");
}
