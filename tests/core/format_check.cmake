# A literal format that does not fit its arguments is refused by the compiler.
foreach(case format_mismatch format_fits)
  add_test(NAME core.compile.${case}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/compile/${case}.cpp)
endforeach()
set_tests_properties(core.compile.format_mismatch PROPERTIES WILL_FAIL TRUE)
