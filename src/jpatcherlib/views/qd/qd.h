// The QuickDraw-style drawing layer for older box classes: a pen with a
// location and a size, a foreground and a background colour, integer
// rectangles given as top, left, bottom, right, and paint, frame and erase
// operations on rectangles, ovals, arcs, rounded rectangles, polygons and
// regions, carried out on one drawing context with its paths and painting.
// A "qd" object keeps the state; the conversions between the integer
// records and the drawing library's rectangles, points and colours need
// none. Coordinates are the context's user coordinates; angles are degrees
// clockwise from 12 o'clock. Main thread, with the context drawn into.
#pragma once

#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

// The state of the layer on one context, an object of class "qd".
typedef struct _qd {
    t_object q_ob;
    double q_penx, q_peny;           // the pen's location
    t_jgraphics *q_g;                // the context drawn into (borrowed)
    t_jrgba q_forecolor;             // opaque black at first
    t_jrgba q_backcolor;             // opaque black at first, not white
    double q_penwidth, q_penheight;  // 1 by 1; every stroke uses the width
    short q_recording;               // 0 none, 1 a polygon, 2 a region
    double q_spare[2];               // carried over by qd_copystate, no meaning here
    int32_t q_spareword;             // set to 0 when a polygon closes
    short q_sparesmall[3];
    t_jrgba q_opcolor;               // kept and reported only: there are no transfer modes
} t_qd;

// Polygon and region recording modes.
enum { QD_RECORD_NONE = 0, QD_RECORD_POLY = 1, QD_RECORD_RGN = 2 };

// Registers the class "qd" in "nobox" (start-up).
ZUN_EXTERN void qd_initclass(void);

// ---- State.
// A new state for the context; null when it cannot be made. Freed with
// object_free; the context is not.
ZUN_EXTERN t_qd *qd_new(t_jgraphics *g);
// Every field to its first value, bound to the context (whose source stays).
ZUN_EXTERN void qd_initialize(t_qd *x, t_jgraphics *g);
// Copies the pen, colours and spare fields; each keeps its own context.
ZUN_EXTERN void qd_copystate(t_qd *dst, const t_qd *src);

// ---- Pen and lines.
ZUN_EXTERN void qd_PenNormal(t_qd *x);
ZUN_EXTERN void qd_PenSize(t_qd *x, double width, double height);
ZUN_EXTERN void qd_GetPenSize(t_qd *x, double *width, double *height);
ZUN_EXTERN void qd_GetPenLoc(t_qd *x, double *px, double *py);
// While recording, starts a sub-path there; the pen moves in every mode.
ZUN_EXTERN void qd_MoveTo(t_qd *x, double px, double py);
ZUN_EXTERN void qd_Move(t_qd *x, double dx, double dy);
// While recording, a line to the point; otherwise the pen's line is drawn.
ZUN_EXTERN void qd_LineTo(t_qd *x, double px, double py);
ZUN_EXTERN void qd_Line(t_qd *x, double dx, double dy);
// One line drawn with the pen, which stays where it is: both ends shifted by
// half the pen width, so the stroke covers the pen's square right of and
// below the points; square caps when straight across or down, else round.
ZUN_EXTERN void qd_LineSegment(t_qd *x, double x1, double y1, double x2, double y2);

// ---- Colours.
ZUN_EXTERN void qd_SetForeJColor(t_qd *x, const t_jrgba *c);   // and the context's source
ZUN_EXTERN void qd_SetBackJColor(t_qd *x, const t_jrgba *c);
ZUN_EXTERN void qd_SetOpJColor(t_qd *x, const t_jrgba *c);
ZUN_EXTERN void qd_GetForeJColor(t_qd *x, t_jrgba *c);
ZUN_EXTERN void qd_GetBackJColor(t_qd *x, t_jrgba *c);
ZUN_EXTERN void qd_GetOpJColor(t_qd *x, t_jrgba *c);
ZUN_EXTERN void qd_RGBForeColor(t_qd *x, const RGBColor *c);
ZUN_EXTERN void qd_RGBBackColor(t_qd *x, const RGBColor *c);
ZUN_EXTERN void qd_OpColor(t_qd *x, const RGBColor *c);
ZUN_EXTERN void qd_GetForeColor(t_qd *x, RGBColor *c);
ZUN_EXTERN void qd_GetBackColor(t_qd *x, RGBColor *c);
ZUN_EXTERN void qd_GetPortOpColor(t_qd *x, RGBColor *c);
// The foreground from the box palette (index from 1).
ZUN_EXTERN void qd_BoxcolorIndexForeColor(t_qd *x, long index);
// The foreground or background from the old 48-colour palette (0 to 47;
// black for another index).
ZUN_EXTERN void qd_IndexForeColor(t_qd *x, long index);
ZUN_EXTERN void qd_IndexBackColor(t_qd *x, long index);
ZUN_EXTERN void qd_Black(t_qd *x);
ZUN_EXTERN void qd_White(t_qd *x);
// Each channel times 1/65535; alpha 1.
ZUN_EXTERN void qd_RGBColorToJRGBA(const RGBColor *c, t_jrgba *out);
// Each channel times 65535, plus 0.5, truncated; alpha dropped; not clamped.
ZUN_EXTERN void qd_JRGBAToRGBColor(const t_jrgba *c, RGBColor *out);

// ---- Pixels of image surfaces.
ZUN_EXTERN void qd_SetCPixel(t_jsurface *s, short px, short py, const RGBColor *c);
ZUN_EXTERN void qd_GetCPixel(t_jsurface *s, double px, double py, RGBColor *c);

// ---- Geometry: rectangles changed in place, 16-bit arithmetic wrapping.
ZUN_EXTERN void qd_SetRect(Rect *r, short left, short top, short right, short bottom);
ZUN_EXTERN void qd_InsetRect(Rect *r, short dh, short dv);
ZUN_EXTERN void qd_OffsetRect(Rect *r, short dh, short dv);
ZUN_EXTERN long qd_EqualRect(const Rect *a, const Rect *b);
// 1 when the point lies in the rectangle, every edge counted.
ZUN_EXTERN long qd_PtInRect(Point pt, const Rect *r);
ZUN_EXTERN void qd_SetTRect(t_rect *r, double left, double top, double right, double bottom);
ZUN_EXTERN void qd_InsetTRect(t_rect *r, double dx, double dy);
ZUN_EXTERN void qd_OffsetTRect(t_rect *r, double dx, double dy);
ZUN_EXTERN long qd_EqualTRect(const t_rect *a, const t_rect *b);
ZUN_EXTERN long qd_TPtInTRect(t_pt pt, const t_rect *r);
ZUN_EXTERN void qd_RectToTRect(const Rect *r, t_rect *out);
// Each edge truncated toward zero into 16 bits.
ZUN_EXTERN void qd_TRectToRect(const t_rect *r, Rect *out);
ZUN_EXTERN void qd_TRectToRectZero(const t_rect *r, Rect *out);
ZUN_EXTERN void qd_TRectToTRectZero(const t_rect *r, t_rect *out);
ZUN_EXTERN void qd_PointToTPt(const Point *pt, t_pt *out);
// Each coordinate plus 0.5, truncated toward zero.
ZUN_EXTERN void qd_TPtToPoint(const t_pt *pt, Point *out);

// ---- Shapes, in the context's current source (the foreground after any of
// the foreground setters). Fills and strokes add to the context's path as
// it stands and clear it afterwards.
ZUN_EXTERN void qd_PaintTRect(t_qd *x, const t_rect *r);
ZUN_EXTERN void qd_PaintRect(t_qd *x, const Rect *r);
ZUN_EXTERN void qd_EraseRect(t_qd *x, const Rect *r);   // in the background, the source back to the foreground
ZUN_EXTERN void qd_EraseTRect(t_qd *x, const t_rect *r);
ZUN_EXTERN void qd_FrameRect(t_qd *x, const Rect *r);
ZUN_EXTERN void qd_PaintTOval(t_qd *x, const t_rect *r);
ZUN_EXTERN void qd_PaintOval(t_qd *x, const Rect *r);
ZUN_EXTERN void qd_FrameOval(t_qd *x, const Rect *r);
ZUN_EXTERN void qd_PaintArc(t_qd *x, const Rect *r, double start, double arc);
ZUN_EXTERN void qd_FramePie(t_qd *x, const Rect *r, double start, double arc);
ZUN_EXTERN void qd_FrameArc(t_qd *x, const Rect *r, double start, double arc);
ZUN_EXTERN void qd_PaintRoundTRect(t_qd *x, const t_rect *r, double ovalwidth, double ovalheight);
ZUN_EXTERN void qd_PaintRoundRect(t_qd *x, const Rect *r, short ovalwidth, short ovalheight);
ZUN_EXTERN void qd_FrameRoundRect(t_qd *x, const Rect *r, short ovalwidth, short ovalheight);

// ---- Polygons and regions, recorded as paths.
// Starts recording (ignored while one records); the context's path is cleared.
ZUN_EXTERN void qd_OpenPoly(t_qd *x);
ZUN_EXTERN void qd_OpenRgn(t_qd *x);
// Ends the matching recording: a copy of the closed path that the caller
// owns; null (nothing changed) when that kind is not being recorded.
ZUN_EXTERN t_jpath *qd_ClosePoly(t_qd *x);
ZUN_EXTERN t_jpath *qd_CloseRgn(t_qd *x);
ZUN_EXTERN void qd_PaintPoly(t_qd *x, const t_jpath *path);
ZUN_EXTERN void qd_PaintRgn(t_qd *x, const t_jpath *path);
ZUN_EXTERN void qd_FramePoly(t_qd *x, const t_jpath *path);
ZUN_EXTERN void qd_FrameRgn(t_qd *x, const t_jpath *path);
// Frees a recorded path; null is ignored.
ZUN_EXTERN void qd_KillPoly(t_qd *x, t_jpath *path);
ZUN_EXTERN void qd_DisposeRgn(t_qd *x, t_jpath *path);
