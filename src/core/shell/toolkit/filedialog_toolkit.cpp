// The dialog service's file dialogs on a display: the open, save and
// choose-folder questions of the file layer shown in the toolkit's file
// choosers, modal dialogs of the front window; ticks go on meanwhile. The start-up installs them for the
// toolkit application with a display (zun_startup_display).
#include "core/shell/toolkit/filedialog_toolkit_internal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

// A file chooser of the toolkit's, as a dialog of the front window: Escape
// cancels it wherever the keyboard is (its text fields would keep the key
// from the Cancel button), and a save chooser gives the keyboard to the
// name field whenever it takes it (the window manager may activate it after
// it opened), with the name's stem selected while the name is the one
// proposed, so that typing replaces the name and keeps the suffix.
class Chooser : public juce::FileChooserDialogBox,
                private juce::TextEditor::Listener,
                private juce::FocusChangeListener {
public:
    Chooser(const juce::String &title, juce::FileBrowserComponent &browser, bool save)
        : juce::FileChooserDialogBox(title, "", browser, save, juce::Colours::lightgrey), browser_(browser)
    {
        // The browser's one text field is the name field.
        visit(browser, [this](juce::TextEditor &field) {
            field.addListener(this);
            name_ = &field;
        });
        centreWithDefaultSize(nullptr);
        if (save && name_) {
            proposed_ = name_->getText();
            setWantsKeyboardFocus(false);
            juce::Desktop::getInstance().addFocusChangeListener(this);
        } else {
            name_ = nullptr;
        }
    }
    ~Chooser() override { juce::Desktop::getInstance().removeFocusChangeListener(this); }

    // Waits for the answer: true when a file or folder was chosen (false for
    // a cancel, or a quit meanwhile).
    bool run() { return modal_loop_rundialog(*this) == 1 && browser_.getSelectedFile(0) != juce::File(); }

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
    {
        struct NameFirst : juce::KeyboardFocusTraverser {
            explicit NameFirst(juce::Component *name) : name(name) {}
            juce::Component *getDefaultComponent(juce::Component *parent) override
            {
                return name ? name : juce::KeyboardFocusTraverser::getDefaultComponent(parent);
            }
            juce::Component *name;
        };
        return std::make_unique<NameFirst>(name_);
    }

private:
    static void visit(juce::Component &c, const std::function<void(juce::TextEditor &)> &fn)
    {
        if (auto *field = dynamic_cast<juce::TextEditor *>(&c))
            fn(*field);
        for (int i = 0; i < c.getNumChildComponents(); i++)
            visit(*c.getChildComponent(i), fn);
    }

    // The field selects its whole text as it takes the keyboard; the stem
    // is selected after it.
    void globalFocusChanged(juce::Component *focused) override
    {
        if (!name_ || focused != name_ || name_->getText() != proposed_)
            return;
        int dot = proposed_.lastIndexOfChar('.');
        name_->setHighlightedRegion({0, dot > 0 ? dot : proposed_.length()});
    }

    void textEditorEscapeKeyPressed(juce::TextEditor &) override { exitModalState(0); }

    juce::FileBrowserComponent &browser_;
    juce::TextEditor *name_ = nullptr;   // a save chooser's name field, owned by the browser
    juce::String proposed_;              // the name the chooser opened with
};

// The suffixes of the listed types; empty when none are listed.
juce::StringArray suffixes_of(const t_filedialog_request *r)
{
    juce::StringArray suffixes;
    for (long i = 0; i < r->r_ntypes && r->r_types; i++) {
        t_symbol *found[64];
        long n = 0;
        fileformat_typetosuffix(r->r_types[i], found, &n);
        for (long k = 0; k < n; k++)
            suffixes.addIfNotAlreadyThere(juce::String::fromUTF8(found[k]->s_name));
    }
    return suffixes;
}

juce::String patterns_of(const juce::StringArray &suffixes)
{
    juce::StringArray patterns;
    for (const juce::String &suffix : suffixes)
        patterns.add("*" + suffix);
    return patterns.isEmpty() ? juce::String("*") : patterns.joinIntoString(";");
}

long show_open(const t_filedialog_request *r, t_filedialog_answer *a)
{
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return FILEDIALOG_UNAVAILABLE;
    juce::WildcardFileFilter filter(patterns_of(suffixes_of(r)), "*", "");
    juce::FileBrowserComponent browser(juce::FileBrowserComponent::openMode |
                                           juce::FileBrowserComponent::canSelectFiles,
                                       folder_file(r->r_folder), &filter, nullptr);
    Chooser chooser(title_of(r, "Open"), browser, false);
    TickLoopLevel level;
    if (!chooser.run())
        return FILEDIALOG_CANCELLED;
    juce::File chosen = browser.getSelectedFile(0);
    std::string folder = chosen.getParentDirectory().getFullPathName().toStdString();
    short path = 0;
    char leaf[MAX_FILENAME_CHARS];
    if (path_frompathname(folder.c_str(), &path, leaf) != 0 ||
        !pathdialog_objectfilter(r, chosen.getFileName().toRawUTF8(), path))
        return FILEDIALOG_CANCELLED;
    return answer(chosen, false, a);
}

// The chooser has no format menu: the typed name's suffix picks the entry,
// and a name without one of the offered suffixes gets the entry's suffix
// (the preselected entry's, else the first's), so that the file is what
// an open dialog for its kind lists.
long show_save(const t_filedialog_request *r, t_filedialog_answer *a)
{
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return FILEDIALOG_UNAVAILABLE;
    juce::File start = folder_file(r->r_folder);
    if (r->r_name && *r->r_name)
        start = (start == juce::File() ? juce::File::getCurrentWorkingDirectory() : start)
                    .getChildFile(juce::String::fromUTF8(r->r_name));
    juce::StringArray suffixes;
    for (long i = 0; i < r->r_nformats; i++)
        suffixes.addIfNotAlreadyThere(juce::String::fromUTF8(r->r_formats[i].suffix->s_name));
    juce::WildcardFileFilter filter(patterns_of(suffixes), "*", "");
    juce::FileBrowserComponent browser(juce::FileBrowserComponent::saveMode |
                                           juce::FileBrowserComponent::canSelectFiles |
                                           juce::FileBrowserComponent::warnAboutOverwriting,
                                       start, &filter, nullptr);
    Chooser chooser(title_of(r, "Save As"), browser, true);
    TickLoopLevel level;
    if (!chooser.run())
        return FILEDIALOG_CANCELLED;
    juce::File chosen = browser.getSelectedFile(0);
    a->a_format = r->r_selected;
    juce::String suffix = chosen.getFileExtension();
    for (long i = 0; i < r->r_nformats; i++)
        if (suffix.equalsIgnoreCase(juce::String::fromUTF8(r->r_formats[i].suffix->s_name)))
            a->a_format = i;
    if (r->r_nformats > 0 && (a->a_format < 0 || !suffix.equalsIgnoreCase(juce::String::fromUTF8(
                                                     r->r_formats[a->a_format].suffix->s_name)))) {
        if (a->a_format < 0 || a->a_format >= r->r_nformats)
            a->a_format = 0;
        chosen = chosen.getSiblingFile(chosen.getFileName() +
                                       juce::String::fromUTF8(r->r_formats[a->a_format].suffix->s_name));
    }
    return answer(chosen, false, a);
}

long show_folder(const t_filedialog_request *r, t_filedialog_answer *a)
{
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return FILEDIALOG_UNAVAILABLE;
    juce::FileBrowserComponent browser(juce::FileBrowserComponent::openMode |
                                           juce::FileBrowserComponent::canSelectDirectories,
                                       folder_file(r->r_folder), nullptr, nullptr);
    Chooser chooser(title_of(r, "Choose Folder"), browser, false);
    TickLoopLevel level;
    if (!chooser.run())
        return FILEDIALOG_CANCELLED;
    return answer(browser.getSelectedFile(0), true, a);
}

} // namespace

const t_filedialog_seam *filedialog_toolkit_answers(void)
{
    static const t_filedialog_seam table = {show_open, show_save, show_folder};
    return &table;
}
