# Helpers shared by the subsystem, plug-in, tool, test and benchmark folders.

include(${CMAKE_CURRENT_LIST_DIR}/BuildSpeed.cmake)

# LeakSanitizer ignores the leaks of the system libraries named in this file (never our own code).
set(KESTRIN_LSAN_OPTIONS "suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")

# Every sub-folder of DIR that has a CMakeLists.txt joins the build.
function(kestrin_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kestrin_library(NAME [LIBS ...] [SUBDIRS ...] [EXCLUDE ...]): a static subsystem library of every
# .cpp in the current folder and in the sub-folders given with SUBDIRS, but for the files named in
# EXCLUDE (they build into a library of a higher layer).
function(kestrin_library name)
  cmake_parse_arguments(arg "" "" "LIBS;SUBDIRS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${arg_SUBDIRS})
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND sources ${more})
  endforeach()
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    # A subsystem whose folder holds no sources yet still gives its dependents a library to link.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp)
    file(CONFIGURE OUTPUT ${placeholder} CONTENT "")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_LIBS})
endfunction()

# kestrin_plugin(NAME FILE_NAME SOURCES... [LIBS ...]): a plug-in library, built into the program's
# Plug-Ins folder as "<FILE_NAME>.DLL".
function(kestrin_plugin name file_name)
  cmake_parse_arguments(arg "" "" "LIBS" ${ARGN})
  add_library(${name} MODULE ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".DLL" OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${KESTRIN_PLUGIN_DIR} C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
  # The program depends on every plug-in, so that building it fills its Plug-Ins folder.
  set_property(GLOBAL APPEND PROPERTY KESTRIN_PLUGIN_TARGETS ${name})
endfunction()

# kestrin_tests([GL] [GL_RECORD] LIBS ...): one test program per *_test.cpp of the current folder,
# each a CTest test run from build/bin with message boxes off and sound silent. GL gives every
# program of the folder one OpenGL context (tests/support/GLContext.h), opened on the suite's X
# server; GL_RECORD adds the recorder of OpenGL calls (tests/support/GLRecorder.h).
function(kestrin_tests)
  cmake_parse_arguments(arg "GL;GL_RECORD" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix ${rel})
  set(support)
  if(arg_GL OR arg_GL_RECORD)
    list(APPEND support kestrin_gl_context)
  endif()
  if(arg_GL_RECORD)
    list(APPEND support kestrin_gl_record)
  endif()
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(target test_${prefix}_${stem})
    add_executable(${target} ${src})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    # The recorder comes first, so that its OpenGL functions stand in for the library's.
    target_link_libraries(${target} PRIVATE ${support} ${arg_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    kestrin_use_test_pch(${target})
    add_test(NAME ${prefix}.${stem} COMMAND ${target} WORKING_DIRECTORY ${KESTRIN_BIN_DIR})
    set_tests_properties(${prefix}.${stem} PROPERTIES ENVIRONMENT
      "KESTRIN_NO_MESSAGE_BOX=1;ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=x11;KESTRIN_BIN_DIR=${KESTRIN_BIN_DIR};KESTRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=${KESTRIN_LSAN_OPTIONS}")
  endforeach()
endfunction()

# kestrin_bench(NAME SOURCES... LIBS ...): a benchmark program, built with the rest, run on demand.
function(kestrin_bench name)
  cmake_parse_arguments(arg "" "" "LIBS" ${ARGN})
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
