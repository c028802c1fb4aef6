// The editing views' preferences: the selection fill, the assistance
// colours, the fade and scroll times, kept in the editing component's class
// and defined on the zun object when the first editing component is made.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include "core/kernel/containers/attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/jrgba.h"

// Holds the preference values as static members that every editing view shares, with accessor
// templates instantiated once per member. The member's address is the template argument, so a
// getter or setter ignores the object and attribute it is passed. definePreferences hands each
// pair to the shell seam; preferenceOn goes the other way and asks the seam for a value by name.
int PatcherComponent::s_boxfadetime = 200;
int PatcherComponent::s_scrollanimatetime = 200;
juce::Colour PatcherComponent::s_box_selectioncolor = juce::Colours::grey.withAlpha(0.5f);
juce::Colour PatcherComponent::s_assistance_bgcolor = juce::Colours::black.withAlpha(0.55f);
juce::Colour PatcherComponent::s_assistance_textcolor = juce::Colours::white;

namespace {

template <juce::Colour *colour> t_err colour_get(t_object *, t_attr *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc))
        return -1;
    t_jrgba c = jrgba_from_juce_color(*colour);
    jrgba_to_atoms(&c, *av);
    *ac = 4;
    return 0;
}

template <juce::Colour *colour> t_err colour_set(t_object *, t_attr *, long ac, t_atom *av)
{
    t_jrgba c;
    // Parsed into a local first, so atoms that don't make a colour return their error and leave
    // the old colour in place.
    if (t_err err = atoms_to_jrgba(ac, av, &c))
        return err;
    *colour = juce_color_from_jrgba(&c);
    return 0;
}

template <int *time> t_err time_get(t_object *, t_attr *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return -1;
    atom_setlong(*av, *time);
    return 0;
}

// An empty message keeps the current time and still succeeds. No range is imposed: a box fade time
// of 0 or -5 is stored as given, and the fades, which test for more than 0, then switch at once.
template <int *time> t_err time_set(t_object *, t_attr *, long ac, t_atom *av)
{
    if (ac > 0 && av)
        *time = (int)atom_getlong(av);
    return 0;
}

} // namespace

void PatcherComponent::definePreferences()
{
    static bool defined = false;
    auto define = shell_seam().preferences_define;
    if (defined || !define)
        return;
    // Set only once the seam has its define function, so a call that comes too early leaves the
    // work to a later one.
    defined = true;
    struct Colour {
        const char *name, *label, *category;
        method get, set;
    };
    // The casts drop the signatures, so the compiler can't catch a getter and setter that are
    // swapped.
    const Colour colours[] = {
        {"box_selectioncolor", "Box Select-Highlight Color", "Patching", (method)colour_get<&s_box_selectioncolor>,
         (method)colour_set<&s_box_selectioncolor>},
        {"assistance_bgcolor", "Assistance Background Color", "Assistance",
         (method)colour_get<&s_assistance_bgcolor>, (method)colour_set<&s_assistance_bgcolor>},
        {"assistance_textcolor", "Assistance Text Color", "Assistance",
         (method)colour_get<&s_assistance_textcolor>, (method)colour_set<&s_assistance_textcolor>},
    };
    for (const Colour &c : colours)
        define(c.name, "atom", c.label, "rgba", c.category, 0, c.get, c.set, 0);
    define("patcher_boxfadetime", "long", "Box Fade Time (ms)", nullptr, "Patching", 0,
           (method)time_get<&s_boxfadetime>, (method)time_set<&s_boxfadetime>, 0);
    define("patcher_scrollanimatetime", "long", "Scroll Animation Time (ms)", nullptr, "Patching", 0,
           (method)time_get<&s_scrollanimatetime>, (method)time_set<&s_scrollanimatetime>, 0);
}

bool PatcherComponent::preferenceOn(const char *name)
{
    t_atom a;
    auto get = shell_seam().preference_get;
    // The atom is read only after a successful get, as nothing else initialises it. Without a
    // getter the answer is false; any nonzero value, such as 2, counts as on.
    return get && get(gensym(name), &a) && atom_getlong(&a) != 0;
}
