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

# kestrin_tests([GL] [GL_RECORD] LIBS ...): the tests of the current folder, every *_test.cpp in
# it. Each file builds into an object library test_<folder>_<NAME>_test (the folder's path with
# "_" for "/"), which the folder's own CMakeLists.txt can give more libraries, definitions,
# sources and dependencies; at the end of the folder the files make one test program, test_<folder>
# in build/tests/bin (linking some 180 programs twice took longer than compiling them). Each file
# stays one CTest test, <folder>.<NAME>_test, run from build/bin with message boxes off and sound
# silent: the program with --kestrin_source=<NAME>_test.cpp, which runs only that file's tests.
# GL gives every program of the folder one OpenGL context (tests/support/GLContext.h), opened on
# the suite's X server; GL_RECORD adds the recorder of OpenGL calls (tests/support/GLRecorder.h).
# Files that the folder gives fixtures of that kind of their own (target_link_libraries of
# kestrin_gl_context to a file's library) make a program of their own beside it,
# test_<folder>_gl_context: a fixture's work at start-up and at the end is for the files that ask
# for it.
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
  set(targets)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(target test_${prefix}_${stem})
    add_library(${target} OBJECT ${src})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${support} ${arg_LIBS} GTest::gtest GTest::gmock)
    kestrin_use_test_pch(${target})
    list(APPEND targets ${target})
    # The file's own name, a hard link to its folder's program: what a process derives from its
    # name (its log file, beside it) stays its own while the folder's files run side by side.
    add_test(NAME ${prefix}.${stem}
      COMMAND ${CMAKE_BINARY_DIR}/tests/bin/${target} --kestrin_source=${stem}.cpp
      WORKING_DIRECTORY ${KESTRIN_BIN_DIR})
    set_tests_properties(${prefix}.${stem} PROPERTIES ENVIRONMENT
      "KESTRIN_NO_MESSAGE_BOX=1;ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=x11;KESTRIN_BIN_DIR=${KESTRIN_BIN_DIR};KESTRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=${KESTRIN_LSAN_OPTIONS}")
  endforeach()
  if(targets)
    # The arguments of a deferred call are read when it runs: they are written out here.
    string(REPLACE ";" " " support "${support}")
    string(REPLACE ";" " " targets "${targets}")
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL kestrin_test_programs ${prefix} SUPPORT ${support} FILES ${targets})")
  endif()
endfunction()

# The test programs of a folder (see kestrin_tests): one for the files that link only the folder's
# own fixtures, one more for each other set of fixture object libraries.
function(kestrin_test_programs prefix)
  cmake_parse_arguments(arg "" "" "SUPPORT;FILES" ${ARGN})
  set(support_sorted ${arg_SUPPORT})
  list(SORT support_sorted)
  set(groups)
  foreach(target ${arg_FILES})
    get_target_property(libs ${target} LINK_LIBRARIES)
    set(objects)
    foreach(lib ${libs})
      if(TARGET ${lib})
        get_target_property(type ${lib} TYPE)
        if(type STREQUAL "OBJECT_LIBRARY")
          list(APPEND objects ${lib})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES objects)
    list(SORT objects)
    if("${objects}" STREQUAL "${support_sorted}")
      set(program test_${prefix})
    else()
      string(REPLACE ";" "_" suffix "${objects}")
      string(REGEX REPLACE "(^|_)kestrin_" "\\1" suffix "${suffix}")
      set(program test_${prefix}_${suffix})
    endif()
    if(NOT program IN_LIST groups)
      list(APPEND groups ${program})
      set(${program}_objects ${objects})
      set(${program}_targets)
    endif()
    list(APPEND ${program}_targets ${target})
  endforeach()
  foreach(program ${groups})
    add_executable(${program} $<TARGET_OBJECTS:kestrin_test_main>)
    # The recorder comes first, so that its OpenGL functions stand in for the library's.
    if(KESTRIN_TEST_UNITY)
      kestrin_test_unity(${program}_sources ${${program}_targets})
      target_link_libraries(${program} PRIVATE ${${program}_objects} ${program}_sources
        GTest::gtest GTest::gmock)
    else()
      target_link_libraries(${program} PRIVATE ${${program}_objects} ${${program}_targets}
        GTest::gtest GTest::gmock)
    endif()
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    # Each file's name links to the program again after every link (the linker writes a new file).
    foreach(target ${${program}_targets})
      add_custom_command(TARGET ${program} POST_BUILD
        COMMAND ln -f $<TARGET_FILE:${program}> ${CMAKE_BINARY_DIR}/tests/bin/${target}
        VERBATIM)
    endforeach()
  endforeach()
endfunction()

# kestrin_test_unity(NAME FILE_TARGETS...): the sources of a test program's files compiled together,
# a few files to a compile (KESTRIN_TEST_UNITY_BATCH), in one object library NAME that takes over
# what each file's own library was given: definitions, include folders, options, libraries and
# dependencies. The files' own libraries stay, unbuilt, so that a folder's CMakeLists.txt can keep
# naming them. A file that must build alone (a source of the code under test that a file adds)
# stays out of the batches.
function(kestrin_test_unity name)
  add_library(${name} OBJECT)
  set(definitions)
  foreach(target ${ARGN})
    get_target_property(sources ${target} SOURCES)
    foreach(src ${sources})
      if(NOT src MATCHES "_test\\.cpp$")
        set_source_files_properties(${src} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    target_sources(${name} PRIVATE ${sources})
    foreach(property COMPILE_DEFINITIONS INCLUDE_DIRECTORIES COMPILE_OPTIONS LINK_LIBRARIES
                     MANUALLY_ADDED_DEPENDENCIES)
      get_target_property(values ${target} ${property})
      if(NOT values)
        continue()
      endif()
      if(property STREQUAL "COMPILE_DEFINITIONS")
        # Files compiled together share their definitions: one name, one value.
        foreach(definition ${values})
          string(REGEX REPLACE "=.*" "" macro "${definition}")
          if(DEFINED seen_${macro} AND NOT seen_${macro} STREQUAL definition)
            message(FATAL_ERROR "${name}: ${macro} is defined apart by two files (${seen_${macro}}, ${definition})")
          endif()
          set(seen_${macro} "${definition}")
        endforeach()
        target_compile_definitions(${name} PRIVATE ${values})
      elseif(property STREQUAL "INCLUDE_DIRECTORIES")
        target_include_directories(${name} PRIVATE ${values})
      elseif(property STREQUAL "COMPILE_OPTIONS")
        target_compile_options(${name} PRIVATE ${values})
      elseif(property STREQUAL "LINK_LIBRARIES")
        target_link_libraries(${name} PRIVATE ${values})
      else()
        add_dependencies(${name} ${values})
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endforeach()
  get_target_property(options ${name} COMPILE_OPTIONS)
  if(options)
    list(REMOVE_DUPLICATES options)
    set_target_properties(${name} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
  # A file compiled inside a batch is not the compile's main file, so the compiler takes its
  # fixtures, which derive from classes of its own unnamed namespace, for a header's.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  if(KESTRIN_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM kestrin_test_main)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${KESTRIN_TEST_UNITY_BATCH})
endfunction()

# kestrin_own_display(TEST...): the tests run on an X server of their own (tests/support/TestMain.cpp)
# rather than on the suite's: their windows keep the focus and the pixels read back from the server
# are theirs, while the other tests run beside them.
function(kestrin_own_display)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT KESTRIN_OWN_X_SERVER=1)
  endforeach()
endfunction()

# kestrin_scene_game(TARGET GAME_DIR SCRIPT): a small game made from the sample game (build/game):
# its archives, with the first story script "MAIN00.CPP" replaced by SCRIPT (UTF-8 source), in
# GAME_DIR, built by TARGET.
function(kestrin_scene_game target game_dir script)
  set(local ${game_dir}-work/Local)
  set(sample_game ${CMAKE_BINARY_DIR}/game)
  add_custom_command(OUTPUT ${game_dir}/Local.KAR
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${local}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${game_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/game-work/stage/Local ${local}
    COMMAND textconv ${script} ${local}/Script/MAIN00.CPP
    COMMAND karpack pack ${local} ${game_dir}/Local.KAR
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${sample_game}/Data.KAR ${game_dir}/Data.KAR
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${sample_game}/Voice.KAR ${game_dir}/Voice.KAR
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${sample_game}/GUI ${game_dir}/GUI
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${sample_game}/Icon ${game_dir}/Icon
    DEPENDS ${script} ${sample_game}/Local.KAR game_data textconv karpack
    VERBATIM)
  add_custom_target(${target} DEPENDS ${game_dir}/Local.KAR)
endfunction()

# kestrin_bench(NAME SOURCES... LIBS ...): a benchmark program, built with the rest, run on demand.
function(kestrin_bench name)
  cmake_parse_arguments(arg "" "" "LIBS" ${ARGN})
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
