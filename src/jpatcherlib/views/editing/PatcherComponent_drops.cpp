// Drops on the editing component: files dragged from other programs become
// messages to the view, which answers them for its owner; drags of the
// program's own objects go to the patcher at the canvas point of the drop.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <cmath>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/drag/jdrag.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Each file's full path as one symbol atom, never read as message text.
std::vector<t_atom> file_atoms(const juce::StringArray &files)
{
    std::vector<t_atom> atoms((size_t)files.size());
    for (int i = 0; i < files.size(); i++)
        atom_setsym(&atoms[(size_t)i], gensym(files[i].toRawUTF8()));
    return atoms;
}

} // namespace

bool PatcherComponent::sendPatcherviewFileDragMessage(const char *message, const juce::StringArray &files, int x,
                                                      int y)
{
    std::vector<t_atom> atoms = file_atoms(files);
    t_pt pt{(double)x, (double)y};
    return object_method(view, gensym(message), &pt, (void *)(t_ptr_int)atoms.size(),
                         atoms.empty() ? nullptr : atoms.data()) != nullptr;
}

bool PatcherComponent::isInterestedInFileDrag(const juce::StringArray &files)
{
    juce::Point<int> at = getMouseXYRelative();
    return sendPatcherviewFileDragMessage("isinterestedinfiledrag", files, at.x, at.y);
}

void PatcherComponent::fileDragEnter(const juce::StringArray &files, int x, int y)
{
    sendPatcherviewFileDragMessage("dragenter", files, x, y);
}

void PatcherComponent::fileDragMove(const juce::StringArray &files, int x, int y)
{
    sendPatcherviewFileDragMessage("dragmove", files, x, y);
}

void PatcherComponent::fileDragExit(const juce::StringArray &files)
{
    juce::Point<int> at = getMouseXYRelative();
    sendPatcherviewFileDragMessage("dragexit", files, at.x, at.y);
}

void PatcherComponent::filesDropped(const juce::StringArray &files, int x, int y)
{
    juce::Component::SafePointer<PatcherComponent> alive(this);
    sendPatcherviewFileDragMessage("dropfiles", files, x, y);
    if (alive)
        fileDragExit(files);
}

void PatcherComponent::itemDropped(const SourceDetails &details)
{
    juce::Point<int> screen = localPointToGlobal(details.localPosition);
    double cx = 0, cy = 0;
    screenToCanvas(screen.x, screen.y, cx, cy);
    t_jdrag *d = getDrag(details.description);
    if (!d)
        return;
    jdrag_setglobalcoords(d, screen.x, screen.y);
    // The editing component sets no recipient component: the drag keeps the
    // screen point, and the receiver gets the canvas point.
    DragRecipient::itemDropped(
        SourceDetails(details.description, details.sourceComponent.get(), {(int)std::trunc(cx), (int)std::trunc(cy)}));
}
