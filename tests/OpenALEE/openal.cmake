# Two stand-in OpenAL libraries in a folder of their own, which the tests name as the Plug-Ins
# folder: one without device enumeration, one without "alGetProcAddress".
set(openal_fixture_dir ${CMAKE_BINARY_DIR}/tests/openal-plugins)
function(kestrin_stand_in_openal file_name)
  string(MAKE_C_IDENTIFIER fixture_${file_name} target)
  add_library(${target} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/StandInOpenAL.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${openal_fixture_dir} CXX_VISIBILITY_PRESET hidden)
  add_dependencies(test_OpenALEE_OpenAL_test ${target})
endfunction()
kestrin_stand_in_openal(StandInOpenAL.so)
kestrin_stand_in_openal(StandInNoProcAddress.so STAND_IN_NO_PROC_ADDRESS)
target_compile_definitions(test_OpenALEE_OpenAL_test PRIVATE KESTRIN_OPENAL_FIXTURE_DIR="${openal_fixture_dir}")
