// The keyboard's state as the X server knows it now: the modifier mask
// (with Super, the system's Control, and Caps Lock, which the toolkit does
// not report) and whether keys are down; and a pixel of the screen. The X
// library is opened on first use and only with a display, so headless runs
// never load it.
#include "jpatcherlib/views/input/jkeys_toolkit.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cstdlib>

namespace {

// The calls of the X library this needs and the program's own connection.
struct KeyboardX11 {
    void *lib = nullptr;
    Display *display = nullptr;
    decltype(&XDefaultRootWindow) root_window = nullptr;
    decltype(&XQueryPointer) query_pointer = nullptr;
    decltype(&XQueryKeymap) query_keymap = nullptr;
    decltype(&XKeysymToKeycode) keysym_to_keycode = nullptr;
    decltype(&XGetImage) get_image = nullptr;

    KeyboardX11()
    {
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name || !(lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)))
            return;
        auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(lib, "XOpenDisplay"));
        root_window = reinterpret_cast<decltype(root_window)>(dlsym(lib, "XDefaultRootWindow"));
        query_pointer = reinterpret_cast<decltype(query_pointer)>(dlsym(lib, "XQueryPointer"));
        query_keymap = reinterpret_cast<decltype(query_keymap)>(dlsym(lib, "XQueryKeymap"));
        keysym_to_keycode = reinterpret_cast<decltype(keysym_to_keycode)>(dlsym(lib, "XKeysymToKeycode"));
        get_image = reinterpret_cast<decltype(get_image)>(dlsym(lib, "XGetImage"));
        if (open && root_window && query_pointer && query_keymap && keysym_to_keycode)
            display = open(name);
    }
    // The connection stays open for the process: the library is kept loaded.
    KeyboardX11(const KeyboardX11 &) = delete;
    KeyboardX11 &operator=(const KeyboardX11 &) = delete;
};

KeyboardX11 &keyboard_x11()
{
    static KeyboardX11 x;
    return x;
}

} // namespace

bool x11_modifier_state(unsigned int &mask)
{
    KeyboardX11 &x = keyboard_x11();
    if (!x.display)
        return false;
    Window root, child;
    int rx, ry, wx, wy;
    return x.query_pointer(x.display, x.root_window(x.display), &root, &child, &rx, &ry, &wx, &wy, &mask);
}

bool x11_keysyms_down(const unsigned long *keysyms, size_t count, bool *down)
{
    KeyboardX11 &x = keyboard_x11();
    if (!x.display)
        return false;
    char keys[32];
    x.query_keymap(x.display, keys);   // one round trip for every key asked about
    for (size_t i = 0; i < count; i++) {
        KeyCode code = x.keysym_to_keycode(x.display, keysyms[i]);
        down[i] = code != 0 && (keys[code / 8] & (1 << (code % 8)));
    }
    return true;
}

bool x11_screen_pixel(int px, int py, unsigned char rgb[3])
{
    KeyboardX11 &x = keyboard_x11();
    if (!x.display || !x.get_image)
        return false;
    XImage *image = x.get_image(x.display, x.root_window(x.display), px, py, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    // The image's own accessors, which its record carries (XGetPixel and
    // XDestroyImage are macros over them).
    unsigned long pixel = image->f.get_pixel(image, 0, 0);
    auto channel = [pixel](unsigned long mask) {
        if (!mask)
            return (unsigned char)0;
        int shift = __builtin_ctzl(mask);
        unsigned long top = mask >> shift;
        return (unsigned char)(((pixel & mask) >> shift) * 255 / top);
    };
    rgb[0] = channel(image->red_mask);
    rgb[1] = channel(image->green_mask);
    rgb[2] = channel(image->blue_mask);
    image->f.destroy_image(image);
    return true;
}

bool x11_key_down(unsigned long keysym)
{
    KeyboardX11 &x = keyboard_x11();
    if (!x.display)
        return false;
    char keys[32];
    x.query_keymap(x.display, keys);
    KeyCode code = x.keysym_to_keycode(x.display, keysym);
    return code != 0 && (keys[code / 8] & (1 << (code % 8)));
}

ToolkitModifiers toolkit_modifiers_with_x11_state(const juce::ModifierKeys &keys, unsigned int state)
{
    ToolkitModifiers m = toolkit_modifiers_from_x11_state(state);
    m.keys = keys;
    return m;
}

ToolkitModifiers toolkit_modifiers_of_event(const juce::ModifierKeys &keys)
{
    unsigned int state = 0;
    if (!x11_modifier_state(state))
        state = 0;
    return toolkit_modifiers_with_x11_state(keys, state);
}
