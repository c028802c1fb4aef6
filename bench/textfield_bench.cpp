// A keystroke in a box of 200 characters edited in place: the editor takes
// the key, the box and its text field take the new text (the box refitted
// to its lines), and the view is painted again offscreen. Keys alternate
// between typing a letter and Backspace, so the text stays 200 characters
// long; each iteration is one keystroke. The aim is at most 3 ms a key.
// The same repaint without a key beside it says what the key itself adds.
#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "text_box.h"

#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/box/TextfieldTextEditor.h"

namespace {

// A locked view of one text box of 200 characters of words, being edited
// with the caret at the end.
struct Editing {
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<OffscreenView> view;
    BoxComponent *component = nullptr;
    juce::Image image{juce::Image::ARGB, 400, 300, true};

    Editing()
    {
        std::string text;
        while (text.size() < 200)
            text += "words ";
        text.resize(200);
        std::string json = R"({"boxes": [)" + textbox_json("obj-1", 10, 10, text) + "]}";
        t_dictionary *d = dictionary_new();
        dictionary_deserializeblob(d, (long)json.size(), json.c_str());
        t_atom arg;
        atom_setobj(&arg, d);
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
        object_free(d);
        t_jbox *b = box_with_id(patcher, "obj-1");
        view = std::make_unique<OffscreenView>(patcher, 400, 300);
        view->set_locked(true);
        component = view->component().boxComponentFromBox(b);
        component->notify_locked(true);
        component->beginEdit(nullptr);
        component->getTextfieldComponent()->getTextEditor()->moveCaretToEnd();
        paint();   // fonts and layers loaded outside what is measured
    }
    ~Editing()
    {
        if (component)
            component->endEdit();
        view.reset();
        object_free(patcher);
    }
    void paint()
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        view->component().paintEntireComponent(g, false);
    }
};

void BM_KeystrokeIn200Characters(benchmark::State &state)
{
    Editing e;
    TextfieldTextEditor *editor = e.component->getTextfieldComponent()->getTextEditor();
    const juce::KeyPress letter('a', 0, 'a'), backspace(juce::KeyPress::backspaceKey);
    bool type = true;
    for (auto _ : state) {
        editor->keyPressed(type ? letter : backspace);
        type = !type;
        e.paint();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeystrokeIn200Characters)->Unit(benchmark::kMillisecond);

void BM_RepaintWithoutAKey(benchmark::State &state)
{
    Editing e;
    for (auto _ : state)
        e.paint();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RepaintWithoutAKey)->Unit(benchmark::kMillisecond);

} // namespace
