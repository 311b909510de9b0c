# Target helpers shared by every module.

set(ORV_STD_PCH <string> <vector> <map> <list> <memory> <algorithm> <functional> <cstdint> <cstring> <cmath>)

# Precompiled standard headers for a C++ target.
function(orvanta_std_pch target)
  target_precompile_headers(${target} PRIVATE ${ORV_STD_PCH})
endfunction()

# orvanta_add_library(NAME SHARED|MODULE|STATIC|OBJECT SOURCES ... [LIBS ...] [NO_PCH])
function(orvanta_add_library name kind)
  cmake_parse_arguments(A "NO_PCH" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE EK_CONTAINER_CHECKS=0)
  if(NOT A_NO_PCH)
    orvanta_std_pch(${name})
  endif()
endfunction()

# orvanta_add_plugin(NAME SOURCES ... [LIBS ...] [SHARED] [TEST <dir>])
# Accessor plug-ins are MODULE libraries in bin/plugins/, found at run time.
function(orvanta_add_plugin name)
  cmake_parse_arguments(A "SHARED" "TEST" "SOURCES;LIBS" ${ARGN})
  if(A_SHARED)
    set(kind SHARED)
  else()
    set(kind MODULE)
  endif()
  orvanta_add_library(${name} ${kind} SOURCES ${A_SOURCES} LIBS ${A_LIBS})
  if(A_TEST)
    set(out ${ORV_BIN_DIR}/${A_TEST})
  else()
    set(out ${ORV_BIN_DIR}/plugins)
  endif()
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${out}
    RUNTIME_OUTPUT_DIRECTORY ${out}
    INSTALL_RPATH "$ORIGIN:$ORIGIN/.."
    PREFIX "lib")
endfunction()

# orvanta_add_test(NAME LABEL unit|qt|gl|web SOURCES ... [LIBS ...] [MAIN core|gui|none] [CHECKS]
#                  [PER_CASE [LSAN_SUPPRESSIONS file]])
# unit/qt binaries are registered per test case; gl/web ones run whole under Xvfb, or with
# PER_CASE each case in its own process and Xvfb (cases that need a fresh process).
function(orvanta_add_test name)
  cmake_parse_arguments(A "CHECKS;PER_CASE" "LABEL;MAIN;LSAN_SUPPRESSIONS" "SOURCES;LIBS" ${ARGN})
  if(NOT A_LABEL MATCHES "^(unit|qt|gl|web)$")
    message(FATAL_ERROR "orvanta_add_test(${name}): LABEL must be unit, qt, gl or web")
  endif()
  if(NOT A_MAIN)
    if(A_LABEL STREQUAL "unit")
      set(A_MAIN core)
    else()
      set(A_MAIN gui)
    endif()
  endif()
  add_executable(${name} ${A_SOURCES})
  if(A_CHECKS)
    target_compile_definitions(${name} PRIVATE EK_CONTAINER_CHECKS=1)
  else()
    target_compile_definitions(${name} PRIVATE EK_CONTAINER_CHECKS=0)
  endif()
  set(mainlib)
  if(A_MAIN STREQUAL "core")
    set(mainlib TestSupport::MainCore)
  elseif(A_MAIN STREQUAL "gui")
    set(mainlib TestSupport::MainGui)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} ${mainlib} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} PRIVATE ${ORV_STD_PCH} <gtest/gtest.h>)
  if(A_LABEL STREQUAL "unit" OR A_LABEL STREQUAL "qt")
    set(env "")
    if(A_LABEL STREQUAL "qt")
      set(env ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${A_LABEL} TIMEOUT 300 ${env})
  else()
    set(web "")
    if(A_LABEL STREQUAL "web")
      set(web --web)
    endif()
    if(A_PER_CASE)
      # The wrapper lists the cases without starting Xvfb and runs each case under its own.
      # Case names keep the binary's name in front, so selecting the binary by name still works.
      set(wrapper ${CMAKE_SOURCE_DIR}/scripts/xvfb-test ${web})
      set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${wrapper}")
      set(env "")
      if(A_LSAN_SUPPRESSIONS)
        set(env ENVIRONMENT LSAN_OPTIONS=suppressions=${A_LSAN_SUPPRESSIONS})
      endif()
      gtest_discover_tests(${name}
        TEST_PREFIX ${name}.
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${A_LABEL} TIMEOUT 300 ${env})
      return()
    endif()
    add_test(NAME ${name}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-test ${web} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS ${A_LABEL} TIMEOUT 300)
  endif()
endfunction()
