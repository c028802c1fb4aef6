// The toolkit's set-up for views, run once by the view class: the platform's
// font name, the toolkit's default look, the application's look and feel and
// the one tracking tooltip window, which goes at quit; and the functions the
// box components drive that window with.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <memory>

#include "core/kernel/base/console_runtime.h"
#include "core/kernel/base/quittask.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/views/windows/TrackingTooltipWindow.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/console/jzunwindow.h"

namespace {

std::unique_ptr<TrackingTooltipWindow> &tooltip_window()
{
    static std::unique_ptr<TrackingTooltipWindow> window;
    return window;
}

// The console goes first: its window is a patcher view's.
void quit_views(void)
{
    jzunwindow_shutdown();
    patcherview_uninitjuce();
}

} // namespace

// The old-school look: the toolkit's default once the toolkit is set up
// for views, and the look of the views' windows.
juce::LookAndFeel &patcherview_lookandfeel(void)
{
    static juce::LookAndFeel_V1 old_school;   // lives as long as the program
    return old_school;
}

juce::LookAndFeel &zun_lookandfeel(void)
{
    static ZunLookAndFeel look;   // lives as long as the program
    return look;
}

void patcherview_initjuce(void)
{
    static bool done = false;
    if (done || console_headless())   // no display: nothing is drawn on screen
        return;
    done = true;
    jfont_copy_juce_platform_fontname(nullptr, 0);
    zun_lookandfeel();
    juce::LookAndFeel::setDefaultLookAndFeel(&patcherview_lookandfeel());
    tooltip_window() = std::make_unique<TrackingTooltipWindow>(nullptr, 700);
    // The console's settings are written, and the tooltip window (a toolkit
    // window) goes, at quit while the toolkit still runs.
    quittask_install((method)quit_views, nullptr);
}

void patcherview_uninitjuce(void)
{
    tooltip_window().reset();
}

long patcherview_start_tooltip_tracking(void)
{
    if (!tooltip_window())
        return 0;
    tooltip_window()->startTracking();
    return 1;
}

long patcherview_stop_tooltip_tracking(void)
{
    if (!tooltip_window())
        return 0;
    tooltip_window()->stopTracking();
    return 1;
}

void patcherview_set_tooltip_tracking(long on)
{
    if (tooltip_window())
        tooltip_window()->setTracking(on != 0);
}

long patcherview_get_tooltip_tracking(void)
{
    return tooltip_window() && tooltip_window()->isTracking() ? 1 : 0;
}

void *patcherview_track_tooltip_for_component(void *component)
{
    if (!tooltip_window())
        return nullptr;
    tooltip_window()->trackMouse((juce::Component *)component);
    return tooltip_window().get();
}
