// What the tests of the editing views' tools share: an unlocked view made
// offscreen over a patcher's boxes and cords, the zun object's preferences
// a test sets (the others unset), the keys the toolkit believes held, and
// the bubbles' world replaced (bubble_environment.h).
//
//     ToolScene s({paintbox_json("a", 20, 45, 50, 20)});
//     s.preferences({{"layoutbubbles", 1}});
//     HeldKeys keys(juce::ModifierKeys::commandModifier);
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bubble_environment.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

// The keys (and buttons) the toolkit believes held, while the holder lives.
struct HeldKeys {
    juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    explicit HeldKeys(int keys) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(keys); }
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = before; }
    void set(int keys) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(keys); }
};

// The preferences of the zun object as a test sets them.
inline std::map<std::string, t_atom> &tool_preferences()
{
    static std::map<std::string, t_atom> p;
    return p;
}

inline bool tool_preference(t_symbol *name, t_atom *value)
{
    auto found = tool_preferences().find(name->s_name);
    if (found == tool_preferences().end())
        return false;
    *value = found->second;
    return true;
}

inline const t_shell_seam &tool_shell_seam()
{
    static t_shell_seam t;
    t = shell_seam();
    t.preference_get = tool_preference;
    return t;
}

class ToolScene {
public:
    explicit ToolScene(const std::vector<std::string> &boxes, const std::vector<std::string> &lines = {},
                       int width = 600, int height = 400)
        : preferencesScope(shell_seam_install, tool_shell_seam()), patcher(patcher_json(boxes, lines)),
          view(patcher, width, height)
    {
        tool_preferences().clear();
        view.set_locked(false);
    }
    ~ToolScene() { tool_preferences().clear(); }

    // Replaces the preferences set: numbers, or symbols for texts.
    void preferences(const std::map<std::string, long> &numbers, const std::map<std::string, std::string> &texts = {})
    {
        tool_preferences().clear();
        for (const auto &[name, v] : numbers)
            atom_setlong(&tool_preferences()[name], v);
        for (const auto &[name, v] : texts)
            atom_setsym(&tool_preferences()[name], gensym(v.c_str()));
    }
    PatcherComponent &pc() { return view.component(); }
    t_jbox *boxOf(const char *id) { return box_with_id(patcher, id); }
    BoxComponent *box(const char *id) { return pc().boxComponentFromBox(boxOf(id)); }
    t_rect rect(const char *id)
    {
        t_rect r{};
        jbox_get_rect_for_view(boxOf(id), view, &r);
        return r;
    }
    void select(const std::vector<const char *> &ids)
    {
        std::vector<t_atom> av(ids.size());
        for (size_t i = 0; i < ids.size(); i++)
            atom_setobj(&av[i], boxOf(ids[i]));
        pc().setSelectedBoxes((long)av.size(), av.data());
    }
    // The component pixel of a canvas point, relative to c.
    juce::Point<float> at(juce::Component *c, double cx, double cy)
    {
        int x, y;
        pc().canvasToComponentPosition(c, cx, cy, x, y);
        return {(float)x, (float)y};
    }
    // An event on the box's component at a canvas point, pressed at another.
    juce::MouseEvent on(const char *id, double cx, double cy, int mods = juce::ModifierKeys::leftButtonModifier,
                        double downx = -1, double downy = -1)
    {
        BoxComponent *b = box(id);
        juce::Point<float> down = downx < 0 ? juce::Point<float>(-1, -1) : at(b, downx, downy);
        return mouse_event(*b, at(b, cx, cy), juce::ModifierKeys(mods), 1, juce::Time(1000), down);
    }

    BubbleEnvironment world;
    SeamScope<t_shell_seam> preferencesScope;
    Patcher patcher;
    OffscreenView view;
};
