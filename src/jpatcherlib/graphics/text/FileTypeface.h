// A toolkit typeface read from a font file's bytes by the program itself,
// so that making one needs neither the toolkit's list of installed faces
// nor a pass over every glyph. C++ only, internal to the graphics library:
// not offered to plug-ins, and may change. jfont_platform.cpp makes them.
#pragma once

#include "jpatcherlib/graphics/jgraphics_toolkit.h"

#include <functional>
#include <memory>
#include <string>

// Gives each character the outline, advance and kerning the toolkit's own
// typeface of the same bytes gives it, glyph by glyph as characters are
// first needed. A character whose glyph cannot be turned into a path is
// drawn by the toolkit in its fallback face: before that happens the
// typeface calls its before_fallback hook once per failing character (the
// hook may look faces up by name). Like every toolkit typeface it is not
// safe for two threads at once; its callers lock around it.
class FileTypeface : public juce::CustomTypeface {
public:
    // A typeface of the data's first face, or null when the data holds no
    // face the font reader can open. The data is copied.
    static juce::Typeface::Ptr make(const void *data, size_t size, std::function<void()> before_fallback);
    // The same of a font file's first face, read in place: only the parts
    // of the file its glyphs need are ever read.
    static juce::ReferenceCountedObjectPtr<FileTypeface> make_from_file(const std::string &file,
                                                                       std::function<void()> before_fallback);
    ~FileTypeface() override;

    // The face's ascender plus descender over its em square (0 without an
    // em square).
    float height_ratio() const;

protected:
    bool loadGlyphIfPossible(juce::juce_wchar character) override;

private:
    struct Face;
    explicit FileTypeface(std::unique_ptr<Face> face, std::function<void()> before_fallback);
    // The typeface of a face the reader opened, or null when it did not.
    static juce::ReferenceCountedObjectPtr<FileTypeface> of_face(std::unique_ptr<Face> face,
                                                                 std::function<void()> before_fallback);
    std::unique_ptr<Face> face_;
    std::function<void()> before_fallback_;
};
