# How the build is made quick, for CI on two cores and for developers alike. Nothing here changes
# what is compiled or which sanitizers check it: only the linker, the optimisation level and the
# amount of debug information of the sanitizer build, and the parsing of the test framework.

include(CheckLinkerFlag)

# LLVM's linker links the many test programs several times faster than the default one.
check_linker_flag(CXX -fuse-ld=lld KESTRIN_HAVE_LLD)
if(KESTRIN_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The sanitizer build is for finding faults, not for speed: -O1 keeps its reports exact and its
# programs quick enough, and line tables (-g1) are all that its stack traces need.
if(KESTRIN_SANITIZE)
  add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:-O1> $<$<CONFIG:RelWithDebInfo,Release>:-g1>)
endif()

# The test programs parse the test framework once, from a precompiled header shared by all of
# them. It belongs to a program of its own: a header precompiled for a library would not fit the
# position-independent code of programs, and the compiler would quietly parse it again each time.
option(KESTRIN_TEST_PCH "Share one precompiled test-framework header among the test programs" ON)
function(kestrin_test_pch)
  if(NOT KESTRIN_TEST_PCH OR TARGET kestrin_test_pch)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/kestrin_test_pch.cpp)
  # Written once: a new time stamp at each configuration would build it again.
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_executable(kestrin_test_pch ${source})
  target_link_libraries(kestrin_test_pch PRIVATE GTest::gtest GTest::gtest_main)
  target_precompile_headers(kestrin_test_pch PRIVATE <gtest/gtest.h>)
  kestrin_test_compile_options(kestrin_test_pch)
  set_target_properties(kestrin_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# The sources of the test programs carry line tables only (-g1): the framework reports failures by
# file and line, and full debug information of the many assertions costs more to compile than the
# tests themselves. It never changes the code the compiler makes; the libraries keep theirs.
option(KESTRIN_TEST_LINE_TABLES "Compile the test programs' own sources with line tables only" ON)
function(kestrin_test_compile_options target)
  if(KESTRIN_TEST_LINE_TABLES)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  endif()
endfunction()

# The compile options of a test program, and the shared header.
function(kestrin_use_test_pch target)
  kestrin_test_compile_options(${target})
  if(TARGET kestrin_test_pch)
    target_precompile_headers(${target} REUSE_FROM kestrin_test_pch)
  endif()
endfunction()
