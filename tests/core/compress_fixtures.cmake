# Misbehaving compression plug-ins for the bridge's tests, built into a folder of their own (never
# into the program's Plug-Ins folder) under the file names of the methods they stand in for.
set(KESTRIN_COMPRESS_FIXTURE_DIR ${CMAKE_BINARY_DIR}/tests/CompressFixtures)
foreach(fixture "1;PLX" "2;VSRLE" "3;Jpeg2000")
  list(GET fixture 0 kind)
  list(GET fixture 1 method)
  add_library(compress_fixture_${kind} MODULE ${CMAKE_CURRENT_LIST_DIR}/CompressFixturePlugIn.cpp)
  target_include_directories(compress_fixture_${kind} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(compress_fixture_${kind} PRIVATE FIXTURE_KIND=${kind})
  set_target_properties(compress_fixture_${kind} PROPERTIES PREFIX "" SUFFIX ".DLL"
    OUTPUT_NAME Compress.${method} LIBRARY_OUTPUT_DIRECTORY ${KESTRIN_COMPRESS_FIXTURE_DIR}
    CXX_VISIBILITY_PRESET hidden)
  add_dependencies(test_core_Compress_test compress_fixture_${kind})
endforeach()
add_dependencies(test_core_Compress_test compress_zip compress_ktn compress_bzip2 compress_lzma
                 compress_lzo)
target_compile_definitions(test_core_Compress_test PRIVATE
  KESTRIN_COMPRESS_FIXTURE_DIR="${KESTRIN_COMPRESS_FIXTURE_DIR}" KESTRIN_PLUGIN_DIR="${KESTRIN_PLUGIN_DIR}")
