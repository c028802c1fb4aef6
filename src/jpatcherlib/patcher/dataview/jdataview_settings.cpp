// The table model's display settings: a setter and a getter for each, the
// setters telling the views where they show the setting.
#include "jpatcherlib/patcher/dataview/jdataview_internal.h"

namespace {

// Sends the message to the views without an argument. The setters store the field before they call
// this, so a view that reads the setting back while handling the message gets the new value.
void tell(t_jdataview *dv, t_symbol *msg)
{
    jdataview_notifycomponents(dv, msg, nullptr);
}

} // namespace

// A field with a setter that tells the views `note` (null: nobody) and a getter.
#define JDV_SETTING(word, type, field, note)                    \
    void jdataview_set##word(t_jdataview *dv, type value)       \
    {                                                           \
        dv->field = value;                                      \
        if (t_symbol *msg = note)                               \
            tell(dv, msg);                                      \
    }                                                           \
    type jdataview_get##word(t_jdataview *dv) { return dv->field; }

// A colour copied in and out; the setter tells "rowcolorchanged".
#define JDV_COLOR(word)                                         \
    void jdataview_set##word(t_jdataview *dv, t_jrgba *c)       \
    {                                                           \
        dv->word = *c;                                          \
        tell(dv, jdv_syms().rowcolorchanged);                   \
    }                                                           \
    void jdataview_get##word(t_jdataview *dv, t_jrgba *c) { *c = dv->word; }

// Each line expands to a setter and getter pair. The note is an expression evaluated inside the
// setter, so jdv_syms() is called when a setting changes, not at load time; with nullptr the
// setter only stores. No setter compares with the old value: setting the same value twice tells
// the views twice.
JDV_SETTING(autoheight, char, autoheight, jdv_syms().autoheightchanged)
JDV_SETTING(columnheaderheight, double, columnheaderheight, nullptr)
JDV_SETTING(usegradient, char, usegradient, nullptr)
JDV_SETTING(canselectmultiple, char, canselectmultiple, jdv_syms().canselectchanged)
JDV_SETTING(cancopy, char, cancopy, jdv_syms().cancopychanged)
JDV_SETTING(canpaste, char, canpaste, jdv_syms().canpastechanged)
JDV_SETTING(inset, long, inset, nullptr)
JDV_SETTING(autosizeright, char, autosizeright, nullptr)
JDV_SETTING(autosizebottom, char, autosizebottom, nullptr)
JDV_SETTING(borderthickness, long, borderthickness, jdv_syms().borderchanged)
JDV_SETTING(keyfocusable, char, keyfocusable, jdv_syms().keyfocuschanged)
JDV_SETTING(columnheadercluemsg, t_symbol *, columnheadercluemsg, nullptr)
JDV_SETTING(drawgrid, char, drawgrid, nullptr)
JDV_SETTING(dragenabled, char, dragenabled, nullptr)
JDV_SETTING(customselectcolor, char, customselectcolor, nullptr)
JDV_SETTING(fontname, t_symbol *, fontname, jdv_syms().fontnamechanged)
JDV_SETTING(fontsize, double, fontsize, jdv_syms().fontsizechanged)
JDV_SETTING(usesystemfont, char, usesystemfont, nullptr)
JDV_SETTING(searchcolumn, t_jcolumn *, searchcolumn, nullptr)
JDV_SETTING(returnkeycolumn, t_jcolumn *, returnkeycolumn, nullptr)
JDV_SETTING(overridefocus, char, overridefocus, nullptr)
JDV_COLOR(rowcolor1)
JDV_COLOR(rowcolor2)
JDV_COLOR(selectcolor)

void jdataview_setheight(t_jdataview *dv, long height)
{
    // Callers deal in whole heights while the field is floating point; the getter cuts any
    // fraction off, so 17.5 would read back as 17.
    dv->height = (double)height;
    tell(dv, jdv_syms().rowheightchanged);
}

long jdataview_getheight(t_jdataview *dv)
{
    return (long)dv->height;
}

void jdataview_setautosizerightcolumn(t_jdataview *dv, char flag)
{
    // Any nonzero flag is stored as 1, so what this setter writes reads back as 0 or 1.
    dv->autosizerightcolumn = flag != 0;
}

char jdataview_getautosizerightcolumn(t_jdataview *dv)
{
    return dv->autosizerightcolumn;
}

void jdataview_setenabledeletekey(t_jdataview *dv, long flag)
{
    // The comparison comes before the store, so a flag such as 256 counts as on whatever the width
    // of the field.
    dv->enabledeletekey = flag != 0;
}

long jdataview_getenabledeletekey(t_jdataview *dv)
{
    return dv->enabledeletekey;
}

void jdataview_setusecharheightfont(t_jdataview *dv, char flag)
{
    // Stored as given, not reduced to 0 or 1, and no view is told.
    dv->usecharheightfont = flag;
}

void jdataview_setrowinset(t_jdataview *dv, long top, long bottom)
{
    // The two insets are set together and without a message to the views.
    dv->toprowinset = top;
    dv->bottomrowinset = bottom;
}

void jdataview_getrowinset(t_jdataview *dv, long *top, long *bottom)
{
    *top = dv->toprowinset;
    *bottom = dv->bottomrowinset;
}

void jdataview_setbordercolor(t_jdataview *dv, t_jrgba *c)
{
    // The colour is copied, so the caller's struct need not outlive the call. The flag is raised
    // before the views are told, so that a view calling the getter from the message already gets
    // the colour.
    dv->bordercolor = *c;
    dv->bordercolorset = 1;
    tell(dv, jdv_syms().borderchanged);
}

long jdataview_getbordercolor(t_jdataview *dv, t_jrgba *c)
{
    // Until a colour has been set, *c is left untouched; callers must look at the result before
    // they read it.
    if (!dv->bordercolorset)
        return 0;
    *c = dv->bordercolor;
    return 1;
}
