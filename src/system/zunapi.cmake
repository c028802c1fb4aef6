# The plug-in API's generated parts (scripts/gen_zunapi.py reads
# scripts/api_table.txt): the stub library ZunAPI (libZunAPI.so, in the
# program's private Frameworks folder) and the binding table that the
# zun_system library compiles.
find_package(Python3 COMPONENTS Interpreter REQUIRED)

# The libraries whose functions the API table hands out; a new subsystem's
# library joins this list.
set(ZUN_API_LIBRARIES zun_shell zun_remote zun_documents zun_midi zun_builtins zun_views zun_parameter zun_patcher zun_graphics zun_web zun_xml zun_files zun_sched zun_kernel)

# Where the program's executable goes (src/app), and its Frameworks folder
# beside it, which the binding searches first.
set(ZUN_FRAMEWORKS_DIR ${PROJECT_BINARY_DIR}/src/app/zun_artefacts/Frameworks
    CACHE INTERNAL "The program's private Frameworks folder in the build")

set(ZUN_API_TABLE_FILE ${PROJECT_SOURCE_DIR}/scripts/api_table.txt)
set(ZUN_API_GENERATOR ${PROJECT_SOURCE_DIR}/scripts/gen_zunapi.py)
set(ZUN_API_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/system)

add_custom_command(
    OUTPUT ${ZUN_API_GENERATED}/zunapi_stub.c ${ZUN_API_GENERATED}/zunapi.map
    COMMAND ${Python3_EXECUTABLE} ${ZUN_API_GENERATOR} stub ${ZUN_API_TABLE_FILE}
            ${ZUN_API_GENERATED}/zunapi_stub.c ${ZUN_API_GENERATED}/zunapi.map
    DEPENDS ${ZUN_API_GENERATOR} ${ZUN_API_TABLE_FILE}
    COMMENT "Generating the plug-in API stub library's source"
    VERBATIM)

set(ZUN_API_LIBRARY_FILES)
foreach(lib ${ZUN_API_LIBRARIES})
    list(APPEND ZUN_API_LIBRARY_FILES $<TARGET_FILE:${lib}>)
endforeach()
set(ZUN_API_BINDING_TABLE ${ZUN_API_GENERATED}/machoglue_table.c)
add_custom_command(
    OUTPUT ${ZUN_API_BINDING_TABLE}
    COMMAND ${Python3_EXECUTABLE} ${ZUN_API_GENERATOR} binding ${ZUN_API_TABLE_FILE}
            ${ZUN_API_BINDING_TABLE} ${CMAKE_NM} ${ZUN_API_LIBRARY_FILES}
    DEPENDS ${ZUN_API_GENERATOR} ${ZUN_API_TABLE_FILE} ${ZUN_API_LIBRARIES}
    COMMENT "Generating the plug-in API binding table"
    VERBATIM)

# The stub library: exported forwarding functions, setters and abi_set,
# under the symbol version ZUNAPI_1; it needs nothing but the C library.
add_library(ZunAPI SHARED ${ZUN_API_GENERATED}/zunapi_stub.c)
set_target_properties(ZunAPI PROPERTIES
    C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${ZUN_FRAMEWORKS_DIR}
    LINK_DEPENDS ${ZUN_API_GENERATED}/zunapi.map)
# Each forwarding slot starts at its trap: thousands of relative relocations
# at every start, packed like the program's.
target_link_options(ZunAPI PRIVATE -Wl,--version-script=${ZUN_API_GENERATED}/zunapi.map -Wl,--no-undefined
                    -Wl,-z,pack-relative-relocs)
install(TARGETS ZunAPI LIBRARY DESTINATION lib/zun/Frameworks)

# zun_add_bundle(NAME OUTPUT_DIRECTORY DIR [BUNDLE_NAME NAME2] SOURCES FILE...
#                [LIBRARIES LIB...])
# Builds the external bundle DIR/NAME.zno: Contents/Info.plist, and the code
# as a shared object at Contents/Linux/NAME whose entry is the function
# "main". It is compiled as a plug-in (ZUN_PLUGIN) against the public headers
# and linked against the API stub library only, so every runtime function it
# calls must be an entry of the API table. BUNDLE_NAME names the bundle when
# two targets build bundles of one name into different folders. LIBRARIES
# are linked ahead of the stub library, so that plug-in code in static
# libraries binds to it.
function(zun_add_bundle name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY;BUNDLE_NAME" "SOURCES;LIBRARIES" ${ARGN})
    set(bundle ${name})
    if(ARG_BUNDLE_NAME)
        set(bundle ${ARG_BUNDLE_NAME})
    endif()
    set(contents ${ARG_OUTPUT_DIRECTORY}/${bundle}.zno/Contents)
    add_library(${name} MODULE ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES
        PREFIX "" SUFFIX "" OUTPUT_NAME ${bundle}
        LIBRARY_OUTPUT_DIRECTORY ${contents}/Linux)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_definitions(${name} PRIVATE ZUN_PLUGIN=1)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ZunAPI)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    file(WRITE ${contents}/Info.plist
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<plist version=\"1.0\">
<dict>
    <key>CFBundleExecutable</key>
    <string>${bundle}</string>
    <key>CFBundleName</key>
    <string>${bundle}</string>
    <key>CFBundlePackageType</key>
    <string>iLaX</string>
</dict>
</plist>
")
endfunction()
