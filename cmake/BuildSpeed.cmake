# How the build is made quick, for CI on two cores and for developers alike. Nothing here changes
# what is compiled or which sanitizers check it: only the linker, the optimisation level of the
# sanitizer build, the amount of debug information, and the parsing of the test framework.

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

# scripts/test builds everything with line tables only (-g1): with full debug information a
# library source takes some 40% longer to compile and its object is several times larger to link,
# and a test's report reads nothing of it but file and line. A build for the debugger keeps it (the
# default).
option(KESTRIN_LINE_TABLES "Compile all sources with line tables only" OFF)
if(KESTRIN_LINE_TABLES)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# The test programs parse the test framework once, from a precompiled header shared by all of
# their sources. It belongs to the object library of the tests' main (tests/support/TestMain.cpp):
# the sources of the tests build into object libraries too, so that the header fits their
# position-independent code (a header precompiled for a program would not, and the compiler would
# quietly parse it again each time).
option(KESTRIN_TEST_PCH "Share one precompiled test-framework header among the test programs" ON)
function(kestrin_test_main)
  if(TARGET kestrin_test_main)
    return()
  endif()
  add_library(kestrin_test_main OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(kestrin_test_main PUBLIC GTest::gtest)
  target_include_directories(kestrin_test_main PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(KESTRIN_TEST_PCH)
    target_precompile_headers(kestrin_test_main PRIVATE <gtest/gtest.h>)
  endif()
  kestrin_test_compile_options(kestrin_test_main)
endfunction()

# The sources of the test programs carry line tables only (-g1): the framework reports failures by
# file and line, and full debug information of the many assertions costs more to compile than the
# tests themselves. They are also optimised less (-O1): half of the build's time went into
# optimising assertions, and the code under test, the libraries, keeps its own level.
option(KESTRIN_TEST_LINE_TABLES "Compile the test programs' own sources with line tables only" ON)
function(kestrin_test_compile_options target)
  if(KESTRIN_TEST_LINE_TABLES)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  endif()
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()

# The test programs compile their files a few at a time (a unity build): each test source spends most
# of its compile on the headers of the code under test and on the framework's templates, which a
# batch parses and instantiates once. Files written for it keep their helpers in a namespace named
# after the file, or give them names of their own.
option(KESTRIN_TEST_UNITY "Compile the test programs' files in batches" ON)
set(KESTRIN_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together in one batch")

# The compile options of a test program, and the shared header.
function(kestrin_use_test_pch target)
  kestrin_test_compile_options(${target})
  if(KESTRIN_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM kestrin_test_main)
  endif()
endfunction()
