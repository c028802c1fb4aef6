// Drawing contexts: their states, life cycle and state stack, and groups
// drawn aside into a surface of their own and handed back as a pattern.
// Components make a context for each paint call; offscreen code for each
// surface it draws into.
#include "jpatcherlib/graphics/jgraphics_context.h"

#include <algorithm>

#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_pattern.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// ---- States.

t_jgraphics_state::t_jgraphics_state(t_jsurface *target, const juce::AffineTransform &device)
    : surface(jgraphics_surface_reference(target)),
      device_transform(device),
      source(jgraphics_pattern_create_rgba(0, 0, 0, 1))
{
    // Made now, the surface's Graphics lives as long as the surface, so its
    // clip and origin persist across the contexts made on it.
    jgraphics_surface_graphics(surface);
}

t_jgraphics_state::t_jgraphics_state(const t_jgraphics_state &other)
    : surface(jgraphics_surface_reference(other.surface)),
      device_transform(other.device_transform),
      user_to_device(other.user_to_device),
      device_to_user(other.device_to_user),
      pattern_space(other.pattern_space),
      color_transform(other.color_transform),
      fill_rule(other.fill_rule),
      line_cap(other.line_cap),
      line_join(other.line_join),
      line_width(other.line_width),
      dashes(other.dashes),
      dash_offset(other.dash_offset),
      font(other.font),
      source(jgraphics_pattern_reference(other.source)),
      color(other.color)
{
}

t_jgraphics_state::~t_jgraphics_state()
{
    jgraphics_pattern_destroy(source);
    jgraphics_surface_destroy(surface);
}

void t_jgraphics_state::adoptSurface(t_jsurface *s)
{
    jgraphics_surface_destroy(surface);
    surface = s;
}

void t_jgraphics_state::adoptSource(t_jpattern *p)
{
    jgraphics_pattern_destroy(source);
    source = p;
}

// ---- Life cycle.

static t_jgraphics *context_new(t_jsurface *target, const juce::AffineTransform &device)
{
    auto g = std::make_unique<_jgraphics>();
    g->target = jgraphics_surface_reference(target);
    g->state = std::make_unique<t_jgraphics_state>(target, device);
    return g.release();
}

t_jgraphics *jgraphics_create(t_jsurface *target)
{
    if (target)
        return context_new(target, {});
    // The context holds the only reference to a surface of its own.
    t_jsurface *own = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1);
    if (!own)
        return nullptr;
    t_jgraphics *g = context_new(own, {});
    jgraphics_surface_destroy(own);
    return g;
}

t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom)
{
    t_jgraphics *g = jgraphics_create(target);
    if (g)
        g->state->device_transform = juce::AffineTransform::scale((float)zoom);
    return g;
}

t_jgraphics *jgraphics_create_internal(juce::Graphics &graphics, const juce::AffineTransform &device, double width,
                                       double height)
{
    t_jsurface *target = jgraphics_surface_new({});
    target->graphics = &graphics;
    target->width = width;
    target->height = height;
    t_jgraphics *g = context_new(target, device);
    jgraphics_surface_destroy(target);
    return g;
}

t_jgraphics *jgraphics_reference(t_jgraphics *g)
{
    g->reference_count++;
    return g;
}

long jgraphics_destroy(t_jgraphics *g)
{
    if (--g->reference_count > 0)
        return g->reference_count;
    // Saved states go without restoring the Graphics: its owner saw to that.
    g->state.reset();
    g->saved_states.clear();
    jgraphics_surface_destroy(g->target);
    delete g;
    return 0;
}

t_jsurface *jgraphics_get_target(t_jgraphics *g)
{
    return g->target;
}

t_jsurface *jgraphics_get_group_target(t_jgraphics *g)
{
    return g->state->surface;
}

// ---- The state stack.

void jgraphics_save(t_jgraphics *g)
{
    g->saved_states.push_back(std::make_unique<t_jgraphics_state>(*g->state));
    if (juce::Graphics *graphics = jgraphics_graphics(g))
        graphics->saveState();
}

void jgraphics_restore(t_jgraphics *g)
{
    if (g->saved_states.empty())
        return;
    g->state = std::move(g->saved_states.back());
    g->saved_states.pop_back();
    if (juce::Graphics *graphics = jgraphics_graphics(g))
        graphics->restoreState();
}

// ---- Groups.

// The group covers the target: an image target's own pixels, a component's
// recorded size mapped through the device transform.
static juce::Point<long> group_size(t_jgraphics *g)
{
    const t_jsurface *target = g->target;
    if (target->image.isValid())
        return {target->image.getWidth(), target->image.getHeight()};
    float w = (float)target->width, h = (float)target->height;
    g->state->device_transform.transformPoint(w, h);
    return {(long)std::max(1.0f, w), (long)std::max(1.0f, h)};
}

void jgraphics_push_group(t_jgraphics *g)
{
    jgraphics_save(g);
    auto size = group_size(g);
    juce::Image image = jgraphics_new_image("jgraphics_push_group", juce::Image::ARGB, size.x, size.y);
    if (!image.isValid())
        return;   // drawing goes on into the current surface until the pop
    t_jsurface *group = jgraphics_surface_new(image);
    juce::Graphics *before = jgraphics_graphics(g);
    juce::Graphics *now = jgraphics_surface_graphics(group);
    if (before)
        now->setFont(before->getCurrentFont());
    // The saved copy keeps its reference to the old surface.
    g->state->adoptSurface(group);
}

t_jpattern *jgraphics_pop_group(t_jgraphics *g)
{
    t_jpattern *p = jgraphics_pattern_create_for_surface(g->state->surface);
    jgraphics_restore(g);
    // The group holds target pixels: its pattern space is the target's space,
    // reached from user space through the user matrix and the device transform.
    p->matrix = jgraphics_get_user_to_screen_transform(g);
    return p;
}

void jgraphics_pop_group_to_source(t_jgraphics *g)
{
    t_jpattern *p = jgraphics_pop_group(g);
    jgraphics_set_source(g, p);
    jgraphics_pattern_destroy(p);
}

t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g)
{
    t_jsurface *s = jgraphics_surface_reference(g->state->surface);
    jgraphics_restore(g);
    return s;
}
