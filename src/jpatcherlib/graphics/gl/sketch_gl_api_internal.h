// The OpenGL, GLU and OSMesa calls of the sketch, reached through one table
// filled when the first context is made: loading OSMesa (with the LLVM it
// stands on) costs a start some 30 ms, which a program that never draws a
// sketch should not pay. Until then, or when the libraries cannot be
// loaded, every entry is a call that does nothing and answers 0. Files of
// the sketch include this header after the OpenGL headers and call the
// functions by their own names. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

#include <string>

#define SKETCH_GL_FUNCTIONS(X) \
    X(glBegin) X(glBindTexture) X(glBlendFunc) X(glClear) X(glClearColor) X(glClearDepth) X(glClipPlane) X(glColor3fv) \
    X(glColor4f) X(glColor4fv) X(glColorMask) X(glColorMaterial) X(glCullFace) X(glDeleteTextures) \
    X(glDepthMask) X(glDepthRange) X(glDisable) X(glDrawPixels) X(glEdgeFlag) X(glEnable) X(glEnd) X(glFinish) X(glFlush) \
    X(glFogf) X(glFogi) X(glFrustum) X(glGenTextures) X(glGetDoublev) X(glGetError) X(glGetFloatv) X(glGetIntegerv) X(glGetLightfv) \
    X(glGetMaterialfv) X(glHint) X(glIsEnabled) X(glLightModelfv) X(glLightModeli) X(glLightfv) \
    X(glLineStipple) X(glLineWidth) X(glLoadIdentity) X(glLoadMatrixd) X(glLogicOp) X(glMaterialfv) \
    X(glMatrixMode) X(glMultMatrixd) X(glNormal3f) X(glNormal3fv) X(glOrtho) X(glPointSize) X(glPixelStorei) X(glPixelZoom) X(glPolygonMode) \
    X(glPolygonOffset) X(glPopAttrib) X(glPopMatrix) X(glPushAttrib) X(glPushMatrix) X(glReadPixels) X(glRectf) X(glRotatef) \
    X(glScalef) X(glScissor) X(glShadeModel) X(glTexCoord2f) X(glTexCoord2fv) X(glTexEnvfv) X(glTexEnvi) \
    X(glTexGenfv) X(glTexImage2D) X(glTexParameterfv) X(glTexParameteri) X(glTranslatef) X(glVertex3f) X(glVertex3fv) \
    X(glViewport)

#define SKETCH_GLU_FUNCTIONS(X) \
    X(gluLookAt) X(gluOrtho2D) X(gluPerspective) X(gluProject) X(gluUnProject)

#define SKETCH_OSMESA_FUNCTIONS(X) \
    X(OSMesaCreateContextAttribs) X(OSMesaDestroyContext) X(OSMesaGetCurrentContext) X(OSMesaMakeCurrent) \
    X(OSMesaPixelStore)

struct t_sketch_gl_api {
#define SKETCH_GL_MEMBER(name) decltype(&::name) name;
    SKETCH_GL_FUNCTIONS(SKETCH_GL_MEMBER)
    SKETCH_GLU_FUNCTIONS(SKETCH_GL_MEMBER)
    SKETCH_OSMESA_FUNCTIONS(SKETCH_GL_MEMBER)
#undef SKETCH_GL_MEMBER
    // OpenGL 1.4, which the headers declare only on request.
    void (*glWindowPos2i)(GLint x, GLint y);
};

// The table. Main thread (the sketch's one thread).
extern t_sketch_gl_api g_sketch_gl;

// Loads OSMesa (its symbols global, so that GLU's own OpenGL calls reach it
// rather than the dispatch library GLU names) and GLU, and fills the table,
// once; true when they are loaded, else false with the reason in *why.
bool sketch_gl_load(std::string *why);

// The calls by their own names, through the table (the table's own file
// defines SKETCH_GL_API_NO_NAMES to fill it by those names).
#ifndef SKETCH_GL_API_NO_NAMES
#define glBegin g_sketch_gl.glBegin
#define glBindTexture g_sketch_gl.glBindTexture
#define glBlendFunc g_sketch_gl.glBlendFunc
#define glClear g_sketch_gl.glClear
#define glClearColor g_sketch_gl.glClearColor
#define glClearDepth g_sketch_gl.glClearDepth
#define glClipPlane g_sketch_gl.glClipPlane
#define glColor3fv g_sketch_gl.glColor3fv
#define glColor4f g_sketch_gl.glColor4f
#define glColor4fv g_sketch_gl.glColor4fv
#define glColorMask g_sketch_gl.glColorMask
#define glColorMaterial g_sketch_gl.glColorMaterial
#define glCullFace g_sketch_gl.glCullFace
#define glDeleteTextures g_sketch_gl.glDeleteTextures
#define glDepthMask g_sketch_gl.glDepthMask
#define glDepthRange g_sketch_gl.glDepthRange
#define glDisable g_sketch_gl.glDisable
#define glDrawPixels g_sketch_gl.glDrawPixels
#define glEdgeFlag g_sketch_gl.glEdgeFlag
#define glEnable g_sketch_gl.glEnable
#define glEnd g_sketch_gl.glEnd
#define glFinish g_sketch_gl.glFinish
#define glFlush g_sketch_gl.glFlush
#define glFogf g_sketch_gl.glFogf
#define glFogi g_sketch_gl.glFogi
#define glFrustum g_sketch_gl.glFrustum
#define glGenTextures g_sketch_gl.glGenTextures
#define glGetDoublev g_sketch_gl.glGetDoublev
#define glGetError g_sketch_gl.glGetError
#define glGetFloatv g_sketch_gl.glGetFloatv
#define glGetIntegerv g_sketch_gl.glGetIntegerv
#define glGetLightfv g_sketch_gl.glGetLightfv
#define glGetMaterialfv g_sketch_gl.glGetMaterialfv
#define glHint g_sketch_gl.glHint
#define glIsEnabled g_sketch_gl.glIsEnabled
#define glLightModelfv g_sketch_gl.glLightModelfv
#define glLightModeli g_sketch_gl.glLightModeli
#define glLightfv g_sketch_gl.glLightfv
#define glLineStipple g_sketch_gl.glLineStipple
#define glLineWidth g_sketch_gl.glLineWidth
#define glLoadIdentity g_sketch_gl.glLoadIdentity
#define glLoadMatrixd g_sketch_gl.glLoadMatrixd
#define glLogicOp g_sketch_gl.glLogicOp
#define glMaterialfv g_sketch_gl.glMaterialfv
#define glMatrixMode g_sketch_gl.glMatrixMode
#define glMultMatrixd g_sketch_gl.glMultMatrixd
#define glNormal3f g_sketch_gl.glNormal3f
#define glNormal3fv g_sketch_gl.glNormal3fv
#define glOrtho g_sketch_gl.glOrtho
#define glPixelStorei g_sketch_gl.glPixelStorei
#define glPixelZoom g_sketch_gl.glPixelZoom
#define glPointSize g_sketch_gl.glPointSize
#define glPolygonMode g_sketch_gl.glPolygonMode
#define glPolygonOffset g_sketch_gl.glPolygonOffset
#define glPopAttrib g_sketch_gl.glPopAttrib
#define glPopMatrix g_sketch_gl.glPopMatrix
#define glPushAttrib g_sketch_gl.glPushAttrib
#define glPushMatrix g_sketch_gl.glPushMatrix
#define glReadPixels g_sketch_gl.glReadPixels
#define glRectf g_sketch_gl.glRectf
#define glRotatef g_sketch_gl.glRotatef
#define glScalef g_sketch_gl.glScalef
#define glScissor g_sketch_gl.glScissor
#define glShadeModel g_sketch_gl.glShadeModel
#define glTexCoord2f g_sketch_gl.glTexCoord2f
#define glTexCoord2fv g_sketch_gl.glTexCoord2fv
#define glTexEnvfv g_sketch_gl.glTexEnvfv
#define glTexEnvi g_sketch_gl.glTexEnvi
#define glTexGenfv g_sketch_gl.glTexGenfv
#define glTexImage2D g_sketch_gl.glTexImage2D
#define glTexParameterfv g_sketch_gl.glTexParameterfv
#define glTexParameteri g_sketch_gl.glTexParameteri
#define glTranslatef g_sketch_gl.glTranslatef
#define glVertex3f g_sketch_gl.glVertex3f
#define glVertex3fv g_sketch_gl.glVertex3fv
#define glViewport g_sketch_gl.glViewport
#define glWindowPos2i g_sketch_gl.glWindowPos2i
#define gluLookAt g_sketch_gl.gluLookAt
#define gluOrtho2D g_sketch_gl.gluOrtho2D
#define gluPerspective g_sketch_gl.gluPerspective
#define gluProject g_sketch_gl.gluProject
#define gluUnProject g_sketch_gl.gluUnProject
#define OSMesaCreateContextAttribs g_sketch_gl.OSMesaCreateContextAttribs
#define OSMesaDestroyContext g_sketch_gl.OSMesaDestroyContext
#define OSMesaGetCurrentContext g_sketch_gl.OSMesaGetCurrentContext
#define OSMesaMakeCurrent g_sketch_gl.OSMesaMakeCurrent
#define OSMesaPixelStore g_sketch_gl.OSMesaPixelStore
#endif
