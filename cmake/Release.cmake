# What the shipped programs (VEMTRA_SHIPPED_PROGRAMS) get in a MinGW build:
# the runtime replacements of src/platform/win32/lean_runtime.cpp and a link
# map in link-maps/ (every build, so that the tests run what ships), and in
# a release build (VEMTRA_RELEASE) the release folder:
#   release/<program>.exe         stripped, with a .gnu_debuglink to
#   release/<program>.exe.debug   its debug information
#   release/programs.txt          the programs' file names, one a line
#   release/version.txt           the project's version
# scripts/release packs that folder; the target release_programs makes it.
if(NOT WIN32 OR MSVC)
  return()
endif()

add_library(vemtra_lean_runtime OBJECT ${PROJECT_SOURCE_DIR}/src/platform/win32/lean_runtime.cpp)
target_compile_options(vemtra_lean_runtime PRIVATE ${VEMTRA_WARNING_FLAGS} ${VEMTRA_LEAN_FLAGS})

set(VEMTRA_LINK_MAP_DIR ${CMAKE_BINARY_DIR}/link-maps)
file(MAKE_DIRECTORY ${VEMTRA_LINK_MAP_DIR})

# The linker writes the headings of its maps in the language of the locale
# (scripts/test runs with zh_CN.UTF-8); the maps are read by
# bench/link_map_top.py, which knows the English ones.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env LC_ALL=C")

# vemtra_link_map(target): the target's link map as link-maps/<target>.map.
function(vemtra_link_map target)
  target_link_options(${target} PRIVATE "-Wl,-Map=${VEMTRA_LINK_MAP_DIR}/${target}.map")
endfunction()

foreach(program IN LISTS VEMTRA_SHIPPED_PROGRAMS)
  target_link_libraries(${program} PRIVATE vemtra_lean_runtime)
  set_target_properties(${program} PROPERTIES VEMTRA_WHOLE_PROGRAM ON)
  vemtra_link_map(${program})
endforeach()

if(NOT VEMTRA_RELEASE)
  return()
endif()

set(VEMTRA_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
# objcopy writes the time of the copy into the PE header unless
# SOURCE_DATE_EPOCH says otherwise: 0, as the linker leaves it with
# --no-insert-timestamp.
set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
file(MAKE_DIRECTORY ${VEMTRA_RELEASE_DIR})
set(shipped_files)
set(program_list)
foreach(program IN LISTS VEMTRA_SHIPPED_PROGRAMS)
  set(exe ${VEMTRA_RELEASE_DIR}/${program}.exe)
  add_custom_command(
    OUTPUT ${exe} ${exe}.debug
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${program}> ${program}.exe.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${program}.exe.debug $<TARGET_FILE:${program}>
            ${program}.exe
    DEPENDS ${program}
    WORKING_DIRECTORY ${VEMTRA_RELEASE_DIR}
    COMMENT "Release copy of ${program}.exe: stripped, debug information in ${program}.exe.debug"
    VERBATIM)
  list(APPEND shipped_files ${exe} ${exe}.debug)
  string(APPEND program_list "${program}.exe\n")
endforeach()
file(WRITE ${VEMTRA_RELEASE_DIR}/programs.txt "${program_list}")
file(WRITE ${VEMTRA_RELEASE_DIR}/version.txt "${PROJECT_VERSION}\n")
add_custom_target(release_programs ALL DEPENDS ${shipped_files})
