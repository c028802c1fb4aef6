# The toolkit, compiled once into one shared library that every subsystem
# drawing, showing windows or running the message loop links. Shared, so that
# the many test programs that link it do not each carry a copy. Its headers
# are system headers to our code, so its own warnings stay out of our builds.
find_package(JUCE CONFIG REQUIRED)

add_library(zun_juce SHARED)
target_link_libraries(zun_juce
    PRIVATE
        juce::juce_core
        juce::juce_data_structures
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags
        # The image readers and writers call Debian's libpng and libjpeg.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(zun_juce PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1)
# Users of the library see the modules' include folders and settings.
target_compile_definitions(zun_juce INTERFACE $<TARGET_PROPERTY:zun_juce,COMPILE_DEFINITIONS>)
target_include_directories(zun_juce SYSTEM INTERFACE $<TARGET_PROPERTY:zun_juce,INCLUDE_DIRECTORIES>)
set_target_properties(zun_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The toolkit's calls to its own functions (its vtables above all) bind
# inside the library when it is linked, so that a start does not look each
# of them up by name among every library loaded. Its data stays shared with
# the program as before.
target_link_options(zun_juce PRIVATE -Wl,-Bsymbolic-functions)
