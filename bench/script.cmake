# Script speeds: compiling a long story script, and a host-call loop side by side with the same
# loop in Lua 5.4 (the ratio is printed at the end).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(LUA54 QUIET IMPORTED_TARGET lua5.4)
endif()
kestrin_bench(bench_script script_bench.cpp LIBS qel_script)
if(LUA54_FOUND)
  target_link_libraries(bench_script PRIVATE PkgConfig::LUA54)
  target_compile_definitions(bench_script PRIVATE KESTRIN_BENCH_LUA=1)
else()
  message(STATUS "Lua 5.4 not found: bench_script runs without its Lua side")
endif()
