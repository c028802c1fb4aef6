// The dialog service's file dialogs on a display: the open, save and
// choose-folder questions of the file layer shown in the toolkit's modal
// file choosers; ticks go on meanwhile. The start-up installs them for the
// toolkit application with a display (zun_startup_display).
#include "core/shell/toolkit/filedialog_toolkit_internal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/shell/tick.h"
#include "core/shell/tick_internal.h"
#include "jpatcherlib/views/windows/modal_loop.h"

namespace {

juce::File folder_file(short path)
{
    char name[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (!path || path_topathname(path, nullptr, name) != 0 ||
        path_nameconform(name, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return {};
    return juce::File(juce::String::fromUTF8(native));
}

juce::String title_of(const t_filedialog_request *r, const char *fallback)
{
    return juce::String::fromUTF8(r->r_prompt && *r->r_prompt ? r->r_prompt : fallback);
}

// "*.a;*.b" for the suffixes of the listed types; every file when none.
juce::String open_patterns(const t_filedialog_request *r)
{
    juce::StringArray patterns;
    for (long i = 0; i < r->r_ntypes && r->r_types; i++) {
        t_symbol *suffixes[64];
        long n = 0;
        fileformat_typetosuffix(r->r_types[i], suffixes, &n);
        for (long k = 0; k < n; k++)
            patterns.addIfNotAlreadyThere("*" + juce::String::fromUTF8(suffixes[k]->s_name));
    }
    return patterns.isEmpty() ? juce::String("*") : patterns.joinIntoString(";");
}

juce::String save_patterns(const t_filedialog_request *r)
{
    juce::StringArray patterns;
    for (long i = 0; i < r->r_nformats; i++)
        patterns.addIfNotAlreadyThere("*" + juce::String::fromUTF8(r->r_formats[i].suffix->s_name));
    return patterns.isEmpty() ? juce::String("*") : patterns.joinIntoString(";");
}

// The chosen item as a name in a folder (a folder alone for folders).
long answer(const juce::File &chosen, bool folder, t_filedialog_answer *a)
{
    std::string full = chosen.getFullPathName().toStdString();
    char leaf[MAX_FILENAME_CHARS] = "";
    short path = 0;
    long err = folder ? path_frompathname(full.c_str(), &path, leaf)
                      : path_frompotentialpathname(full.c_str(), &path, leaf);
    if (err != 0 || (folder && leaf[0]))
        return FILEDIALOG_CANCELLED;
    a->a_path = path;
    strcpy(a->a_name, leaf);
    return FILEDIALOG_CHOSEN;
}

// Shows the chooser with the browser flags and waits for it; true when a
// file or folder was chosen (false for a cancel, or a quit meanwhile).
bool choose(juce::FileChooser &chooser, int flags)
{
    auto closed = std::make_shared<bool>(false);
    chooser.launchAsync(flags, [closed](const juce::FileChooser &) { *closed = true; });
    modal_loop_run([&] { return !*closed; });
    return *closed && chooser.getResult() != juce::File();
}

long show_open(const t_filedialog_request *r, t_filedialog_answer *a)
{
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return FILEDIALOG_UNAVAILABLE;
    juce::FileChooser chooser(title_of(r, "Open"), folder_file(r->r_folder), open_patterns(r), false);
    TickLoopLevel level;
    if (!choose(chooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles))
        return FILEDIALOG_CANCELLED;
    juce::File chosen = chooser.getResult();
    std::string folder = chosen.getParentDirectory().getFullPathName().toStdString();
    short path = 0;
    char leaf[MAX_FILENAME_CHARS];
    if (path_frompathname(folder.c_str(), &path, leaf) != 0 ||
        !pathdialog_objectfilter(r, chosen.getFileName().toRawUTF8(), path))
        return FILEDIALOG_CANCELLED;
    return answer(chosen, false, a);
}

long show_save(const t_filedialog_request *r, t_filedialog_answer *a)
{
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return FILEDIALOG_UNAVAILABLE;
    juce::File start = folder_file(r->r_folder);
    if (r->r_name && *r->r_name)
        start = (start == juce::File() ? juce::File::getCurrentWorkingDirectory() : start)
                    .getChildFile(juce::String::fromUTF8(r->r_name));
    juce::FileChooser chooser(title_of(r, "Save As"), start, save_patterns(r), false);
    TickLoopLevel level;
    if (!choose(chooser, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting))
        return FILEDIALOG_CANCELLED;
    juce::File chosen = chooser.getResult();
    // The chooser has no format menu: the typed name's suffix picks the entry.
    a->a_format = r->r_selected;
    juce::String suffix = chosen.getFileExtension();
    for (long i = 0; i < r->r_nformats; i++)
        if (suffix.equalsIgnoreCase(juce::String::fromUTF8(r->r_formats[i].suffix->s_name)))
            a->a_format = i;
    return answer(chosen, false, a);
}

long show_folder(const t_filedialog_request *r, t_filedialog_answer *a)
{
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return FILEDIALOG_UNAVAILABLE;
    juce::FileChooser chooser(title_of(r, "Choose Folder"), folder_file(r->r_folder), "*", false);
    TickLoopLevel level;
    if (!choose(chooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories))
        return FILEDIALOG_CANCELLED;
    return answer(chooser.getResult(), true, a);
}

} // namespace

const t_filedialog_seam *filedialog_toolkit_answers(void)
{
    static const t_filedialog_seam table = {show_open, show_save, show_folder};
    return &table;
}
