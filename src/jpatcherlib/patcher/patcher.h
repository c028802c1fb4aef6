// The patcher library's face: the family headers of patchers, cords and
// boxes in dependency order, for the layers above it and for plug-ins. Code
// inside the library includes the family header it uses instead.
#pragma once

#include "jpatcherlib/patcher/geometry.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatchline.h"
#include "jpatcherlib/patcher/jpatchline_geometry.h"
#include "jpatcherlib/patcher/jpatchline_route.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_traverse.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_query.h"
#include "jpatcherlib/patcher/jpatcher_api.h"
#include "jpatcherlib/patcher/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_values.h"
#include "jpatcherlib/patcher/jpatcher_help.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_hittest.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"
#include "jpatcherlib/patcher/box/jbogus.h"
