// The program's alerts over the dialog service: the question alert, the
// save-changes question and the standard alert. Window closing, the quit
// sequence, plug-ins and the fatal-situation messages call them.
#include "core/shell/dialogs/advise.h"

#include <cstdarg>
#include <cstdio>

#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sched.h"
#include "core/shell/dialogs/dialog.h"

// Texts are first cut into local buffers, then ask builds the request and dialog_ask answers it.
// The flag links wind_nocancel to the next advise_guts call, which advise always reaches and
// wind_advise reaches only for a window without a native one. The native save question and
// advise_explain do not read it, so it stays set across them.
char g_zun_advise_nocancel = 0;

namespace {

struct AlertText {
    char text[ADVISE_MAXLEN + 1];
};

AlertText format(const char *fmt, va_list ap)
{
    AlertText t{};
    // A 300-character result keeps its first 255 and the terminator. A null format leaves the
    // zeroed buffer, an empty text.
    if (fmt)
        vsnprintf(t.text, sizeof t.text, fmt, ap);
    return t;
}

// Command-period does not stop the scheduler while a question is up.
class CancelIgnored {
public:
    CancelIgnored() : previous_(sched_ignorecancel(1)) {}
    // Puts back the value the constructor received rather than 0, so a question nested in another
    // leaves the outer one's setting in force.
    ~CancelIgnored() { sched_ignorecancel(previous_); }
    CancelIgnored(const CancelIgnored &) = delete;
    CancelIgnored &operator=(const CancelIgnored &) = delete;

private:
    short previous_;
};

long ask(long kind, const char *message, const char *explanation, const char *b1, const char *b2,
         const char *b3, long cancel, void *window = nullptr)
{
    t_dialog_request r = {};
    r.d_window = window;
    r.d_kind = kind;
    r.d_message = message;
    r.d_explanation = explanation;
    r.d_buttons[0] = b1;
    r.d_buttons[1] = b2;
    r.d_buttons[2] = b3;
    // The first title is always the default, so without a display the answer is Yes, Save or the
    // alert's first button.
    r.d_default = 1;
    r.d_cancel = cancel;
    return dialog_ask(&r);
}

} // namespace

long advise_guts(const char *message, ...)
{
    AlertText t{};
    // Copied through "%s", so a percent sign in a message that advise has already formatted stays
    // plain text.
    snprintf(t.text, sizeof t.text, "%s", message ? message : "");
    CancelIgnored ignored;
    if (g_zun_advise_nocancel) {
        // Cleared before asking, so a question raised while this one is up has its Cancel button
        // again.
        g_zun_advise_nocancel = 0;
        return ask(DIALOG_ALERT, t.text, nullptr, "Yes", "No", nullptr, 0);
    }
    // The three-button alert's items are yes, cancel, no.
    long item = ask(DIALOG_ALERT, t.text, nullptr, "Yes", "Cancel", "No", 2);
    // Button 3 (No) becomes answer 2 and button 2 (Cancel) becomes 3; 1 and 0 pass unchanged.
    return item == 3 ? 2 : item == 2 ? 3 : item;
}

long advise(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    AlertText t = format(fmt, ap);
    va_end(ap);
    return advise_guts(t.text);
}

long wind_advise(t_object *w, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    AlertText t = format(fmt, ap);
    va_end(ap);
    void *native = w ? object_method(w, gensym("getsyswind")) : nullptr;
    if (!native)
        return advise_guts(t.text);
    // Buttons in answer order: Save, Don't Save, Cancel.
    CancelIgnored ignored;
    return ask(DIALOG_SAVECHANGES, t.text, nullptr, "Save", "Don't Save", "Cancel", 3, native);
}

long advise_explain(const char *message, const char *explanation, const char *defaulttitle,
                    const char *canceltitle, const char *othertitle)
{
    if (!message)
        return 0;
    AlertText m{}, e{};
    snprintf(m.text, sizeof m.text, "%s", message);
    if (explanation)
        snprintf(e.text, sizeof e.text, "%s", explanation);
    const char *first = defaulttitle && *defaulttitle ? defaulttitle : "OK";
    const char *second = canceltitle ? (*canceltitle ? canceltitle : "Cancel") : nullptr;
    const char *third = othertitle && *othertitle ? othertitle : nullptr;
    // Buttons keep their numbers when one is absent: with a null cancel title and a third title,
    // the choices are 1 and 3, and Escape has no button.
    return ask(DIALOG_ALERT, m.text, explanation ? e.text : nullptr, first, second, third, second ? 2 : 0);
}

void wind_nocancel(void)
{
    g_zun_advise_nocancel = 1;
}
