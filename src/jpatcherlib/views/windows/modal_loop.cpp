// Nested event loops that dispatch the toolkit's event sources one by one.
#include "jpatcherlib/views/windows/modal_loop.h"
#include "jpatcherlib/views/windows/jwind_internal.h"

#include <poll.h>

#include <memory>
#include <vector>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace {

// Waits at most timeout_ms for one of the toolkit's event sources and hands
// each ready one to the toolkit.
void dispatch_ready(int timeout_ms)
{
    std::vector<int> fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::vector<pollfd> watched;
    watched.reserve(fds.size());
    for (int fd : fds)
        watched.push_back({fd, POLLIN, 0});
    if (poll(watched.data(), (nfds_t)watched.size(), timeout_ms) <= 0)
        return;
    // A handler may close sources: the toolkit finds each by its number and
    // skips one no longer registered.
    for (const pollfd &p : watched)
        if (p.revents != 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(p.fd);
}

// What a modal component or menu answers, shared with its callback, which
// may run after the waiting loop has ended.
struct Outcome {
    bool done = false;
    int result = 0;
};

} // namespace

bool modal_loop_run(const std::function<bool()> &keep_going)
{
    juce::MessageManager *mm = juce::MessageManager::getInstanceWithoutCreating();
    if (!mm)
        return true;
    // Each turn waits at most a millisecond, so that a request to leave is
    // seen promptly.
    while (keep_going()) {
        if (mm->hasStopMessageBeenSent())
            return false;
        dispatch_ready(1);
    }
    return true;
}

int modal_loop_runcomponent(juce::Component &component)
{
    auto outcome = std::make_shared<Outcome>();
    component.enterModalState(true, juce::ModalCallbackFunction::create([outcome](int result) {
        outcome->result = result;
        outcome->done = true;
    }));
    if (!modal_loop_run([&] { return !outcome->done; }) && !outcome->done) {
        component.exitModalState(0);
        return 0;
    }
    return outcome->result;
}

int modal_loop_rundialog(juce::Component &dialog, juce::Component *over)
{
    dialog.setAlwaysOnTop(true);   // before its window is made anew or shown
    if (dialog.isOnDesktop())
        jwind_native_settransient(dialog, over);
    return modal_loop_runcomponent(dialog);
}

int modal_loop_showmenu(juce::PopupMenu &menu, const juce::PopupMenu::Options &options)
{
    auto outcome = std::make_shared<Outcome>();
    menu.showMenuAsync(options, [outcome](int result) {
        outcome->result = result;
        outcome->done = true;
    });
    if (!modal_loop_run([&] { return !outcome->done; }) && !outcome->done) {
        juce::PopupMenu::dismissAllActiveMenus();
        return 0;
    }
    return outcome->result;
}
