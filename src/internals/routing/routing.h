// Routing: route sends a message to the outlet of the argument its first
// element matches, passing the rest on; messfilt matches message names only;
// select ("select", "sel") answers a match with a bang; everything that
// matches nothing leaves the rightmost outlet unchanged. gate passes its
// right inlet's messages to one of its outlets, switch one of its data
// inlets to its outlet, and grab catches the answers of the objects it
// sends to.
//
// Constructors are rows of the creation table: they return the new object,
// or null. Objects are made and freed on the main thread and receive their
// messages on the thread that sends.
#pragma once

#include "core/kernel/base/types.h"

// A route object: one entry and outlet per argument (the long 0 without), then the reject outlet.
ZUN_EXTERN void *route_new(t_symbol *s, long argc, t_atom *argv);
// A messfilt object (its class is also named "route"): up to 10 message names.
ZUN_EXTERN void *symroute_new(t_symbol *s, long argc, t_atom *argv);
// A select object: with no argument or one long (or "#" placeholder) a
// single select whose value the right inlet changes, else one value and
// outlet per argument.
ZUN_EXTERN void *select_new(t_symbol *s, long argc, t_atom *argv);
// A gate with that many outlets (1 to 100) and an initial open outlet (0 closed).
ZUN_EXTERN void *gate_new(t_atom_long outlets, t_atom_long state);
// A switch with that many data inlets (2 to 100) and an initial open inlet (0 off).
ZUN_EXTERN void *switch_new(t_atom_long inlets, t_atom_long state);
// A grab with that many result outlets (0 gives 1, negative none) and a
// receive name (empty: a send outlet of its own instead).
ZUN_EXTERN void *grab_new(t_atom_long outlets, t_symbol *name);

// The set-up functions of the classes, run by the first constructor call.
ZUN_EXTERN void c_route(void *ignored);
ZUN_EXTERN void c_symroute(void *ignored);
ZUN_EXTERN void c_select(void *ignored);
ZUN_EXTERN void c_mselect(void *ignored);
ZUN_EXTERN void c_gate(void *ignored);
ZUN_EXTERN void c_switch(void *ignored);
ZUN_EXTERN void c_grab(void *ignored);
