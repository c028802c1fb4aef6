// Not offered to plug-ins and may change: the stand-in's records and the
// steps its files share.
#pragma once

#include <vector>

#include "ruvola/ruv_matrix.h"
#include "ruvola/ruv_mop.h"
#include "ruvola/zun_ruv.h"

struct linklist;
struct outlet;

namespace ruvola {

// The name space of the stand-in's classes and registered objects.
t_symbol *name_space();

// A matrix.
struct Matrix {
    t_object ob;
    t_ruv_matrix_info info;
    unsigned char *data;   // info.size bytes (sysmem), never null once made
    long lock;
};

// One input or output of a description, or of a box's set-up.
struct MopIo {
    t_object ob;
    long index;            // counted from 1
    t_symbol *type;        // the element type every matrix here has
    long planecount;       // its planes
    long nolink;
    t_ruv_ioproc ioproc;   // null: the adapting copy
    Matrix *matrix;        // a set-up's own matrix; null in a description
};

// A matrix-operator description, or a box's set-up made from one.
struct Mop {
    t_object ob;
    long ninputs, noutputs;
    MopIo **inputs, **outputs;                      // sysmem arrays of ninputs and noutputs
    struct linklist *inputlist, *outputlist;        // a set-up's matrices, in order; null in a description
};

// The stand-in's classes, made by ruv_init.
void matrix_initclass();
void mop_initclass();
bool is_matrix(void *x);
bool is_mop(void *x);

// A new matrix of that description (a 1 x 1 pixel of 4 char planes for null); null on failure.
Matrix *matrix_new(const t_ruv_matrix_info *info);
// Takes the description (normalised: sizes, strides) and fresh zeroed data; 0, or -1 when
// refused (type, counts, or a size past what one allocation holds).
t_ruv_err matrix_setinfo(Matrix *m, const t_ruv_matrix_info *info);
// Becomes a copy of src's dimensions and data, converted to type and planecount.
t_ruv_err matrix_copy_converted(Matrix *to, const Matrix *src, t_symbol *type, long planecount);

// A box's set-up from a description: its inputs and outputs with a matrix each, the outputs'
// matrices registered under unique names; null on failure.
Mop *mop_setup_new(const Mop *description);

// The class extension of a box class.
struct Classex {
    long oboffset;                     // where a box's record holds its Obex pointer
    t_symbol *ruvclass = nullptr;      // the video class's name
    long mopflags = 0, standardflags = 0;
    bool mop_wrapped = false, standard_wrapped = false;
    t_zun_ruv_mproc mproc = nullptr;
};

// A box's extension.
struct Obex {
    Classex *cex;
    t_object *ruvob = nullptr;         // the video object
    struct outlet *dumpout = nullptr;
    Mop *mop = nullptr;                // the box's set-up
    std::vector<void *> proxies;       // its matrix inlets, inlet 1 first
    std::vector<struct outlet *> outlets;   // its matrix outlets, output 1 first
    long inletnum = 0;                 // the proxies' inlet number during a message
};

// The class extension made for the video class of that name, the latest; null when none.
Classex *classex_for(t_symbol *ruvclass);
// The box's extension, or null (after an error) for an object whose class has none.
Obex *obex_of(void *x);
// Runs one frame of the box: its routine, else "matrix_calc" and the output.
void box_frame(t_object *x, Obex *o);

} // namespace ruvola
