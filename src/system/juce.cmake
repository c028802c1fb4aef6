# The toolkit, compiled once. The many test programs link it as one shared
# library, so that they do not each carry a copy; the program links the same
# objects into itself, so that its start does not look up by name the
# thousands of toolkit symbols that the program and the toolkit refer to
# (most of the loader's work at a start). Its headers are system headers to
# our code, so its own warnings stay out of our builds.
#
# Every target links zun_juce. It gives the shared library, except to a
# target whose property ZUN_STATIC_TOOLKIT is set (the program), which links
# zun_juce_objects itself instead: one process must never hold both copies.
find_package(JUCE CONFIG REQUIRED)

add_library(zun_juce_objects OBJECT)
target_link_libraries(zun_juce_objects
    PRIVATE
        juce::juce_core
        juce::juce_data_structures
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
        # The XEmbed component, which holds the web view helper's pages.
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        # The image readers and writers call Debian's libpng and libjpeg.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(zun_juce_objects PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1)
# Users of the toolkit see the modules' include folders and settings.
target_compile_definitions(zun_juce_objects INTERFACE $<TARGET_PROPERTY:zun_juce_objects,COMPILE_DEFINITIONS>)
target_include_directories(zun_juce_objects SYSTEM INTERFACE $<TARGET_PROPERTY:zun_juce_objects,INCLUDE_DIRECTORIES>)
set_target_properties(zun_juce_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(zun_juce_shared SHARED)
target_link_libraries(zun_juce_shared PUBLIC zun_juce_objects)
set_target_properties(zun_juce_shared PROPERTIES OUTPUT_NAME zun_juce)
# The toolkit's calls to its own functions (its vtables above all) bind
# inside the library when it is linked, so that a start does not look each
# of them up by name among every library loaded. Its data stays shared with
# the program as before.
target_link_options(zun_juce_shared PRIVATE -Wl,-Bsymbolic-functions)

add_library(zun_juce INTERFACE)
target_link_libraries(zun_juce INTERFACE
    $<IF:$<BOOL:$<TARGET_PROPERTY:ZUN_STATIC_TOOLKIT>>,,zun_juce_shared>)
