// The base of the components an editing view can select, boxes and cords
// (C++ only, for the program's own views; not in the plug-in table): a
// zoomable component that knows the object it shows and reads its
// selection from the component property the editing component sets.
// Main thread.
#pragma once

#include "jpatcherlib/views/box/ZoomableComponent.h"

#include "core/kernel/base/types.h"

class SelectableComponent : public ZoomableComponent {
public:
    // The component property, a bool, that mirrors the view's selection.
    static constexpr const char *PROP_SELECTED = "selected";

    // A component placed through zc (not owned).
    explicit SelectableComponent(ZoomController *zc) : ZoomableComponent(zc) {}

    // True when the editing component has selected it.
    bool isSelected() const;
    // The object shown.
    virtual t_object *getObject() = 0;
    // What kind of object it shows ("box", "patchline").
    virtual t_symbol *getType() = 0;
    // Whether it may be selected now.
    virtual bool canSelect() = 0;
    // Told after the selection changed; the default does nothing.
    virtual void selectionStatusChanged(bool selected);
};
