// Offscreen OpenGL contexts over OSMesa: a compatibility-profile context
// (the sketch draws in immediate mode) rendering in BGRA straight into a
// native image's buffer, its rows top first, so that after glFinish the
// image holds the picture. The sketch objects make, switch and destroy them.
#include "jpatcherlib/graphics/gl/sketch_context_internal.h"

#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/graphics/gl/sketch_gl_api_internal.h"

namespace {

// A context here pairs an OSMesa context with the native image it draws into; it borrows the
// image, which must outlive it. Creation leaves the new context bound and recorded as current, and
// each later switch binds the image's buffer again. The record kept here is separate from OSMesa's
// own current context: switching to null clears only the record, so destruction asks OSMesa itself
// what is bound.
t_sketch_context *s_current = nullptr;
bool s_ready = false;

// Binds the context to its image's buffer; OSMesa keeps the row length and
// orientation per binding, so they are set again each time.
bool bind(OSMesaContext ctx, t_sketch_native_image *image)
{
    if (!OSMesaMakeCurrent(ctx, sketch_native_image_getdata(image), GL_UNSIGNED_BYTE,
                           (GLsizei)sketch_native_image_getwidth(image), (GLsizei)sketch_native_image_getheight(image)))
        return false;
    // The length is in pixels of 4 bytes, so a stride of 400 bytes gives 100; it can exceed the
    // width when rows are padded.
    OSMesaPixelStore(OSMESA_ROW_LENGTH, (GLint)(sketch_native_image_getrowstride(image) / 4));
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    return true;
}

const char *gl_error_text(GLenum e)
{
    switch (e) {
    case GL_NO_ERROR:
        return "no error";
    case GL_INVALID_ENUM:
        return "invalid enumeration";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    default:
        return "unknown error";
    }
}

} // namespace

void sketch_sys_init(void)
{
    s_ready = true;
}

t_sketch_context *sketch_create_context(t_sketch_native_image *target, t_sketch_context_request *request)
{
    // Cleared first so that each failure below reports renderer 0; only success fills it in.
    if (request)
        request->renderer = 0;
    if (!target) {
        post("sketch_create_context: NULL target");
        return nullptr;
    }
    if (!sketch_native_image_getdata(target))
        return nullptr;
    std::string why;
    // No GL or OSMesa function is called before this succeeds.
    if (!sketch_gl_load(&why)) {
        post("sketch_create_context: aglCreateContext failed - %s", why.c_str());
        return nullptr;
    }
    long flags = request ? request->flags : 0;
    // A list of name and value pairs ended by 0. Of the request's flags only the depth one is used
    // here: 16 bits or none.
    const int attributes[] = {OSMESA_FORMAT,       OSMESA_BGRA,
                              OSMESA_DEPTH_BITS,   (flags & SKETCH_CONTEXT_DEPTH) ? 16 : 0,
                              OSMESA_STENCIL_BITS, 0,
                              OSMESA_ACCUM_BITS,   0,
                              OSMESA_PROFILE,      OSMESA_COMPAT_PROFILE,
                              0};
    OSMesaContext ctx = OSMesaCreateContextAttribs(attributes, nullptr);
    if (!ctx) {
        post("sketch_create_context: aglCreateContext failed - %s", "no compatibility-profile BGRA context");
        return nullptr;
    }
    if (!bind(ctx, target)) {
        post("sketch_create_context: aglSetOffscreen failed - %s", "the image's buffer was refused");
        OSMesaDestroyContext(ctx);
        return nullptr;
    }
    if (OSMesaGetCurrentContext() != ctx) {
        post("sketch_create_context: aglSetCurrentContext failed - %s", "the context is not current");
        OSMesaDestroyContext(ctx);
        return nullptr;
    }
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        post("sketch_create_context: aglUpdateContext failed - %s", gl_error_text(e));
        // The context is current by now, so it is unbound before being destroyed; the failed
        // checks above have no binding to undo.
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        OSMesaDestroyContext(ctx);
        return nullptr;
    }
    auto *x = (t_sketch_context *)sysmem_newptrclear(sizeof(t_sketch_context));
    if (!x) {
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        OSMesaDestroyContext(ctx);
        return nullptr;
    }
    x->glcontext = ctx;
    // Kept for binding again on each switch; destroying the context does not free it.
    x->target = target;
    x->image = target;
    x->portflag = request ? request->portflag : 0;
    s_current = x;
    if (request)
        request->renderer = k_sketch_software_renderer;
    return x;
}

long sketch_destroy_context(t_sketch_context *x)
{
    if (!x)
        return 1;
    // A context destroyed while current would leave this thread drawing
    // through freed state.
    if (OSMesaGetCurrentContext() == x->glcontext)
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(x->glcontext);
    // Without this, sketch_getcontext_sys would hand out a freed pointer.
    if (s_current == x)
        s_current = nullptr;
    sysmem_freeptr(x);
    return 1;
}

long sketch_setcontext_sys(t_sketch_context *x)
{
    // Recorded before binding, so x counts as current even when the binding fails and 0 is
    // returned.
    s_current = x;
    if (!x || !x->glcontext)
        return 1;
    return bind(x->glcontext, x->target) ? 1 : 0;
}

t_sketch_context *sketch_getcontext_sys(void)
{
    return s_current;
}

long sketch_update_context(t_sketch_context *x)
{
    return x ? 1 : 0;
}

long sketch_swap_buffers(t_sketch_context *x)
{
    // Drawing lands directly in the image, so there are no buffers to exchange; the result only
    // tells whether a context was given.
    return x ? 1 : 0;
}
