// The current drawing context of each patcher view. A view has one only
// while one of its boxes paints, so the table holds a handful of entries at
// most and an entry goes as its paint ends.
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

#include <unordered_map>

namespace {

std::unordered_map<t_object *, t_jgraphics *> &painting_views()
{
    static std::unordered_map<t_object *, t_jgraphics *> views;
    return views;
}

} // namespace

t_jgraphics *patcherview_get_jgraphics(t_object *view)
{
    if (!view)
        return nullptr;
    auto &views = painting_views();
    auto found = views.find(view);
    return found == views.end() ? nullptr : found->second;
}

t_err patcherview_set_jgraphics(t_object *view, t_jgraphics *g)
{
    if (!view)
        return -1;
    if (g)
        painting_views()[view] = g;
    else
        painting_views().erase(view);
    return 0;
}
