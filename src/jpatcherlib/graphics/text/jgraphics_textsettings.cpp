// The process-wide text settings: native text and its use in transparent
// images, the limit of subpixel smoothing, and the rules that follow from
// them. The preferences set them (from any thread); text layouts and native
// drawing read them.
#include "jpatcherlib/graphics/text/jfont.h"

#include <atomic>

#include "jpatcherlib/graphics/text/jfont_internal.h"

static std::atomic<bool> s_native_text{false};
static std::atomic<bool> s_native_text_transparent{true};
static std::atomic<float> s_max_subpixel_height{16.0f};

long jgraphics_getnativetextrendering(void)
{
    return s_native_text.load();
}

void jgraphics_setnativetextrendering(long on)
{
    s_native_text.store(on != 0);
}

long jgraphics_getnativetextrenderingtotransparentimages(void)
{
    return s_native_text_transparent.load();
}

void jgraphics_setnativetextrenderingtotransparentimages(long on)
{
    s_native_text_transparent.store(on != 0);
}

float jgraphics_getmaxcharheightforsubpixelantialiasing(void)
{
    return s_max_subpixel_height.load();
}

void jgraphics_setmaxcharheightforsubpixelantialiasing(float height)
{
    s_max_subpixel_height.store(height);
}

long jgraphics_system_canantialiastexttotransparentbg(void)
{
    return 1;
}

long jgraphics_fontname_hasglyph(const char *utf8)
{
    if (jgraphics_getnativetextrendering())
        return 1;
    return utf8 && std::string(utf8) == "Arial";
}

int jgraphics_antialiasing_type_for_font(const TextFont &font)
{
    return font.getCharacterHeight() > jgraphics_getmaxcharheightforsubpixelantialiasing() ? 1 : 2;
}

bool jgraphics_native_text_smooths(float red, float green, float blue, float character_height)
{
    return red + green + blue <= 0.5f && character_height <= jgraphics_getmaxcharheightforsubpixelantialiasing();
}
