// Proxy inlets: extra inlets that call their owner's ordinary methods and let
// the owner ask, while such a method runs, through which inlet the message
// came. Objects with several alike inlets make one proxy per extra inlet.
//
// A proxy delivers on the thread of the message it receives; the inlet
// number is kept per thread, so threads delivering at once each read their
// own. The owner makes its proxies in its constructor and frees them
// (object_free) in its free method.
#pragma once

#include "core/kernel/base/types.h"

// A proxy, the receiver of one of its owner's inlets.
struct proxy {
    t_object p_ob;
    long *p_location;     // a long in the owner that holds the number during each call, or null
    t_object *p_owner;    // the object whose methods are called
    long p_num;           // this proxy's inlet number, chosen by the owner
    method p_int;         // the owner's methods, looked up once; null when missing
    method p_bang;        // likewise for bang, float and list
    method p_float;
    method p_list;
    t_symbol *p_map;      // every other message goes to this method of the owner, when set
};
typedef struct proxy t_proxy;

// Binds "__proxy_getinlet__" and makes the per-thread state; later calls do nothing.
ZUN_EXTERN void proxy_init(void);

// Makes a proxy numbered num and puts an inlet that delivers to it first in
// the owner's inlet list (so owners make their proxies right to left). The
// long at location, when given, is set to 0. The proxy, or null (with an
// error posted for an owner that is not a live object with inlets).
ZUN_EXTERN void *proxy_new(void *owner, long num, long *location);

// The number of the proxy delivering the current message on this thread when
// it serves one of the owner's inlets; 0 otherwise (the leftmost inlet included).
ZUN_EXTERN long proxy_getinlet(t_object *owner);

// The class's free method. The inlet stays with the owner, delivering nothing.
ZUN_EXTERN void proxy_free(t_proxy *x);
