// The modal text dialogs of the plug-in API and the zun object ("saveskin",
// "testdialog"): jdialog_showtext and the box editor, over the dialog
// service's text dialogs.
#include "core/shell/dialogs/jdialog.h"

#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/dialogs/dialog.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

// The last text given with OK: made on first use, replaced by each OK.
std::string &kept_text()
{
    static std::string *kept = new std::string;   // handed out until the process ends
    return *kept;
}

// The box's component in the view, or null when the box is not shown there.
juce::Component *box_component(t_object *box, t_object *view)
{
    if (!view)
        view = jpatcher_get_firstview(jbox_get_patcher((t_jbox *)box));
    if (!view)
        return nullptr;
    juce::Component *editing = nullptr;
    object_method(view, gensym("patchercomponent"), &editing);
    auto *patcher = dynamic_cast<PatcherComponent *>(editing);
    return patcher ? patcher->boxComponentFromBox((t_jbox *)box) : nullptr;
}

} // namespace

long jdialog_showtext(const char *prompt, const char *deftext, long, char **text)
{
    std::string &kept = kept_text();
    if (text)
        *text = nullptr;
    t_dialog_textrequest r = {DIALOG_TEXT, prompt ? prompt : "", deftext ? deftext : "", nullptr, 0};
    char *answer = nullptr;
    if (!dialog_edittext(&r, &answer))
        return 0;
    kept = answer;
    sysmem_freeptr(answer);
    if (text)
        *text = kept.data();
    return 1;
}

long jdialog_boxeditorwindow(t_object *box, t_object *view, const char *label, const char *text, long flags,
                             char **out)
{
    if (out)
        *out = nullptr;
    juce::Component *c = box ? box_component(box, view) : nullptr;
    if (!c)
        return -1;
    t_dialog_textrequest r = {DIALOG_BOXEDITOR, label ? label : "", text ? text : "", c, flags & 1};
    char *answer = nullptr;
    if (!dialog_edittext(&r, &answer))
        return -1;
    if (out)
        *out = answer;
    else
        sysmem_freeptr(answer);
    return 0;
}
