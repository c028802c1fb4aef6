// Image files: surfaces read from files (PNG and JPEG by the toolkit, GIF and
// the other offered types by the platform's image importer), from memory
// and from plug-in bundle resources; the cache that lets many boxes share
// one decoded file; PNG and JPEG written to files and memory; and the list
// of image file types for open dialogs. Main thread only.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"
#include "core/files/paths/path.h"

// ---- Reading.
// A new surface of the file in the folder of the path identifier (images
// without alpha become ARGB); null when it cannot be read (a missing file
// is reported on the console).
ZUN_EXTERN t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, short path);
// The file's shared surface: one decoded image per file while any reference
// to it lives; the caller owns one reference. Null as above.
ZUN_EXTERN t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, short path);
// A new surface decoded from the bytes (PNG, JPEG or GIF, found by content;
// RGB images stay RGB); null when no reader takes them.
ZUN_EXTERN t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, unsigned long datasize);
// A new surface of the bundle's resource NAME.png, else NAME.jpg, else NAME;
// null when none is found or readable. The bundle is a plug-in bundle folder;
// resources lie in its "Contents/Resources".
ZUN_EXTERN t_jsurface *jgraphics_image_surface_create_from_resource(const t_pathobject *bundle,
                                                                    const char *name);
// Reads the bundle's resource NAME.EXT, for each extension symbol in turn
// and then NAME alone, into a new block (*data, freed with sysmem_freeptr)
// of *datasize bytes; outputs untouched when none is found. Always 0.
ZUN_EXTERN t_err jgraphics_get_resource_data(const t_pathobject *bundle, const char *name, long extcount,
                                             const t_atom *exts, void **data, unsigned long *datasize);

// ---- Writing.
// Writes the surface as a PNG file in the folder (a new file replaces an
// old one only once it is complete), recording dpi dots per inch when dpi
// is above 0. 0, or -1 when it cannot be written.
ZUN_EXTERN t_err jgraphics_image_surface_writepng(t_jsurface *s, const char *filename, short path, long dpi);
// Encodes the surface as PNG or JPEG into a new block (*data, freed with
// sysmem_freeptr) and returns its size, also in *datasize; 0 (and no block)
// for another format or a surface without pixels.
ZUN_EXTERN long jgraphics_write_image_surface_to_filedata(t_jsurface *s, t_jgraphics_fileformat format,
                                                          void **data, long *datasize);

// ---- File types.
// The four-character types of image files that open (shared: the caller
// must not free the list; *alloc is set to 0). The first argument is not used.
ZUN_EXTERN void jgraphics_getfiletypes(void *dummy, long *count, t_fourcc **filetypes, char *alloc);
