// The public records of the scheduler, the file layer, the containers, the
// JSON reader and writer, deferred calls and the video extension's stand-in whose layout C and C++ must agree
// on; c_api_cxx_sizeof (layout.cpp) knows their sizes as C++ compiles them.
#ifndef C_API_SUBSYSTEM_RECORDS_H
#define C_API_SUBSYSTEM_RECORDS_H

#define C_API_SUBSYSTEM_RECORDS(X)                                                                        \
    X(t_llelem) X(t_linklist) X(t_hashtab_entry) X(t_hashtab) X(t_dictionary_entry)                        \
    X(t_attr) X(struct _attr_attribute) X(struct _attr_offset) X(struct _attr_offset_array)                 \
    X(struct _attr_filter_clip) X(struct _attr_filter_proc) X(t_clock) X(t_qelem) X(t_scheduler)           \
    X(t_sysqelem) X(t_takeover) X(t_sched_midiparse) X(t_defer) X(t_schedule)          \
    X(t_proxy) X(t_datetime) X(t_jsonreader) X(t_jsonwriter) X(t_fsref) X(t_pathobject) X(t_fileinfo)      \
    X(t_fileref) X(t_utcdatetime) X(t_tempfile) X(t_filestruct) X(t_pathlink) X(t_filewatcher)               \
    X(t_pathcache_fast) X(t_filename_entry) X(t_file_entry) X(t_filedialog_format) X(t_filedialog_request)    \
    X(t_filedialog_answer) X(t_objectentry) X(t_ruv_matrix_info) X(t_matrix_conv_info)

#endif
