// A parent that records the areas its children ask to repaint, through the
// toolkit's cached-image hook that sees every request on its way up.
//
//     RepaintProbe probe(view.component());
//     ... probe.areas() ...
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

class RepaintProbe : public juce::Component {
public:
    explicit RepaintProbe(juce::Component &child)
    {
        setBounds(child.getBounds());
        setVisible(true);
        addAndMakeVisible(child);
        setCachedComponentImage(new Recorder(*this));
    }
    ~RepaintProbe() override
    {
        setCachedComponentImage(nullptr);
        removeAllChildren();
    }
    std::vector<juce::Rectangle<int>> &areas() { return m_areas; }
    // Whether some request covered the whole of r.
    bool covered(juce::Rectangle<int> r) const
    {
        for (auto a : m_areas)
            if (a.contains(r))
                return true;
        return false;
    }

private:
    struct Recorder : juce::CachedComponentImage {
        explicit Recorder(RepaintProbe &p) : probe(p) {}
        void paint(juce::Graphics &g) override { probe.paintEntireComponent(g, false); }
        bool invalidateAll() override { return invalidate(probe.getLocalBounds()); }
        bool invalidate(const juce::Rectangle<int> &area) override
        {
            probe.m_areas.push_back(area);
            return true;
        }
        void releaseResources() override {}
        RepaintProbe &probe;
    };
    std::vector<juce::Rectangle<int>> m_areas;
};
