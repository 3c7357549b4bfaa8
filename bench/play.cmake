# The sample game as a player runs it: start-up times, memory and CPU of the kestrin program on
# build/game beside a bare SDL2 program with the same window. Needs a display: run bench/play.
if(TARGET kestrin AND TARGET game_data AND TARGET kestrin_game_driver AND TARGET bench_bare_loop)
  kestrin_bench(bench_play PlayBench.cpp LIBS kestrin_game_driver)
  target_include_directories(bench_play PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  get_property(plugins GLOBAL PROPERTY KESTRIN_PLUGIN_TARGETS)
  add_dependencies(bench_play kestrin game_data bench_bare_loop ${plugins})
  target_compile_definitions(bench_play PRIVATE KESTRIN_BIN_DIR="${KESTRIN_BIN_DIR}"
    KESTRIN_GAME_DIR="${CMAKE_BINARY_DIR}/game" KESTRIN_BARE_LOOP="$<TARGET_FILE:bench_bare_loop>")
endif()
