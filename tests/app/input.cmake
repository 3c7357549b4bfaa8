# The recording input plug-in as "Keyboard.DirectInput" in three folders of test plug-ins: one
# that works, one too old, one whose Init refuses.
set(input_fixture_dir ${CMAKE_BINARY_DIR}/tests/input-plugins)
function(kestrin_input_fixture folder)
  set(target fixture_input_${folder})
  add_library(${target} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/InputFixture.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".DLL" OUTPUT_NAME Keyboard.DirectInput
    LIBRARY_OUTPUT_DIRECTORY ${input_fixture_dir}/${folder} CXX_VISIBILITY_PRESET hidden)
  add_dependencies(test_app_InputPlugIn_test ${target})
endfunction()
kestrin_input_fixture(works FIXTURE_VERSION=2)
kestrin_input_fixture(old FIXTURE_VERSION=1)
kestrin_input_fixture(refuses FIXTURE_VERSION=2 FIXTURE_INIT_FAILS)
target_compile_definitions(test_app_InputPlugIn_test PRIVATE KESTRIN_INPUT_FIXTURE_DIR="${input_fixture_dir}")
