# The play benchmark: start-up times, memory and CPU of the kestrin program beside a bare SDL2
# program with the same window. It runs the sample game (build/game) for the start-up figures and
# a small scene made from it (build/bench-game: the sample's archives with the first story script
# replaced by bench/game/MAIN00.CPP) for the figures on a still message. Needs a display: run
# bench/play.
if(TARGET kestrin AND TARGET game_data AND TARGET kestrin_game_driver AND TARGET bench_bare_loop)
  set(bench_game ${CMAKE_BINARY_DIR}/bench-game)
  set(sample_game ${CMAKE_BINARY_DIR}/game)
  kestrin_scene_game(bench_game ${bench_game} ${CMAKE_CURRENT_SOURCE_DIR}/game/MAIN00.CPP)
  kestrin_bench(bench_play PlayBench.cpp LIBS kestrin_game_driver)
  target_include_directories(bench_play PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  get_property(plugins GLOBAL PROPERTY KESTRIN_PLUGIN_TARGETS)
  add_dependencies(bench_play kestrin game_data bench_game bench_bare_loop ${plugins})
  target_compile_definitions(bench_play PRIVATE KESTRIN_BIN_DIR="${KESTRIN_BIN_DIR}"
    KESTRIN_GAME_DIR="${sample_game}" KESTRIN_BENCH_GAME_DIR="${bench_game}"
    KESTRIN_BARE_LOOP="$<TARGET_FILE:bench_bare_loop>")
endif()
