// SVG drawings through the toolkit's SVG reader: made from files, texts and
// bundle resources, measured, and rendered into drawing contexts. The XML is
// always parsed from text in memory, so that entities declared in a document
// never make the parser read other files.
#include "jpatcherlib/graphics/images/jsvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// A handle owns its drawable, which is null when the document drew nothing.
struct _jsvg {
    std::unique_ptr<juce::Drawable> drawable;
};

static t_jsvg *svg_from_text(const juce::String &text)
{
    auto root = juce::XmlDocument(text).getDocumentElement();
    if (!root)
        return nullptr;
    auto svg = std::make_unique<_jsvg>();
    svg->drawable = juce::Drawable::createFromSVG(*root);
    return svg.release();
}

t_jsvg *jsvg_create_from_file(const char *filename, short path)
{
    // A temporary copy of a file inside a collective stays until quit.
    t_jgraphics_readable source;
    if (!jgraphics_readable_file("jsvg_create_from_file", filename, path, source))
        return nullptr;
    juce::MemoryBlock bytes;
    if (!source.file.loadFileAsData(bytes))
        return nullptr;
    return svg_from_text(juce::String::createStringFromData(bytes.getData(), (int)bytes.getSize()));
}

t_jsvg *jsvg_create_from_xmlstring(const char *xmltext)
{
    return xmltext ? svg_from_text(juce::String::fromUTF8(xmltext)) : nullptr;
}

t_jsvg *jsvg_create_from_resource(const t_pathobject *bundle, const char *name)
{
    juce::MemoryBlock bytes;
    if (!jgraphics_resource_bytes(bundle, name, {"svg"}, bytes))
        return nullptr;
    return svg_from_text(juce::String::createStringFromData(bytes.getData(), (int)bytes.getSize()));
}

void jsvg_get_size(t_jsvg *svg, double *width, double *height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!svg || !svg->drawable)
        return;
    auto bounds = svg->drawable->getDrawableBounds();
    if (width)
        *width = bounds.getRight();
    if (height)
        *height = bounds.getBottom();
}

void jsvg_render(t_jsvg *svg, t_jgraphics *g)
{
    if (!svg || !g || !svg->drawable)
        return;
    if (juce::Graphics *graphics = jgraphics_graphics(g))
        svg->drawable->draw(*graphics, 1.0f, jgraphics_get_user_to_screen_transform(g));
}

void jsvg_destroy(t_jsvg *svg)
{
    delete svg;
}
