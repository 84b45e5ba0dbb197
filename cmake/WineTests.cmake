# Windows tests run under Wine in one session per build tree: a fresh
# prefix, an Xvfb display and a persistent wineserver, set up by a CTest
# fixture before the first Wine test and stopped after the last. The
# session's Wine is the build's architecture: the host's 64-bit Wine for an
# x86_64 build, 32-bit Wine in the i386 root for an i686 build (the
# emulator is then tools/wine32-run).
set(VEMTRA_WINE_SESSION_DIR ${CMAKE_BINARY_DIR}/wine-session)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VEMTRA_WINE_ARCH win32)
else()
  set(VEMTRA_WINE_ARCH win64)
endif()
# Each test's time limit is multiplied by this; the i686 build's presets
# widen it, since its programs run emulated.
set(VEMTRA_WINE_TIMEOUT_SCALE 1 CACHE STRING "Factor on the time limits of the Wine tests")

function(vemtra_wine_session)
  # Once per build tree: if(TEST) sees only the current directory's tests.
  get_property(defined GLOBAL PROPERTY VEMTRA_WINE_SESSION_DEFINED)
  if(NOT defined)
    set_property(GLOBAL PROPERTY VEMTRA_WINE_SESSION_DEFINED TRUE)
    add_test(NAME wine_session_start
             COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-session start ${VEMTRA_WINE_SESSION_DIR} ${VEMTRA_WINE_ARCH})
    math(EXPR timeout "180 * ${VEMTRA_WINE_TIMEOUT_SCALE}")
    set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine_session TIMEOUT ${timeout})
    add_test(NAME wine_session_stop
             COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-session stop ${VEMTRA_WINE_SESSION_DIR})
    set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine_session)
  endif()
endfunction()

# vemtra_add_wine_test(NAME name COMMAND target-or-program args...
#                      [TIMEOUT seconds] [RESOURCE_LOCK locks...])
# A target as the command runs through the emulator (tools/wine-run or
# tools/wine32-run); a script runs as it is, with VEMTRA_WINE_SESSION naming
# the session. TIMEOUT is the x86_64 build's limit, scaled by
# VEMTRA_WINE_TIMEOUT_SCALE. The tests are labelled wine and by the
# architecture (win64 or win32).
function(vemtra_add_wine_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "COMMAND;RESOURCE_LOCK" ${ARGN})
  vemtra_wine_session()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  math(EXPR timeout "${ARG_TIMEOUT} * ${VEMTRA_WINE_TIMEOUT_SCALE}")
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES
    FIXTURES_REQUIRED wine_session
    TIMEOUT ${timeout}
    LABELS "wine;${VEMTRA_WINE_ARCH}"
    ENVIRONMENT "VEMTRA_WINE_SESSION=${VEMTRA_WINE_SESSION_DIR};VEMTRA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VEMTRA_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
endfunction()
