# The test plug-ins of the plug-in host's tests, built into a folder of their own (never into the
# program's Plug-Ins folder).
set(fixture_dir ${CMAKE_BINARY_DIR}/tests/plugins)
function(kestrin_test_plugin file_name)
  string(REPLACE "." "_" target fixture_${file_name})
  add_library(${target} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/TestPlugIn.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".DLL" OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${fixture_dir} CXX_VISIBILITY_PRESET hidden)
  add_dependencies(test_core_PlugIn_test ${target})
endfunction()

kestrin_test_plugin(Compress.Copy FIXTURE_VERSION=3 FIXTURE_HOOKS)
kestrin_test_plugin(Compress.Old FIXTURE_VERSION=2 FIXTURE_HOOKS)
kestrin_test_plugin(Compress.Refuse FIXTURE_VERSION=3 FIXTURE_REFUSES)
kestrin_test_plugin(Bare FIXTURE_VERSION=1 FIXTURE_NO_INTERFACE)
kestrin_test_plugin(NoIntro FIXTURE_VERSION=3 FIXTURE_NO_INTRO FIXTURE_HOOKS)
target_compile_definitions(test_core_PlugIn_test PRIVATE KESTRIN_TEST_PLUGIN_DIR="${fixture_dir}")
add_dependencies(test_core_PlugIn_test plugin_vantor)
