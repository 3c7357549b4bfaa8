# Script engine speeds: compiling a long story script, and a host-call loop side by side with the
# same loop in Lua 5.4.
find_package(Lua 5.4 QUIET)
kestrin_bench(bench_vexa vexa_bench.cpp LIBS qel_script)
if(LUA_FOUND)
  target_include_directories(bench_vexa PRIVATE ${LUA_INCLUDE_DIR})
  target_link_libraries(bench_vexa PRIVATE ${LUA_LIBRARIES})
  target_compile_definitions(bench_vexa PRIVATE KESTRIN_BENCH_LUA=1)
endif()
