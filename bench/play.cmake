# The play benchmark: start-up times, memory and CPU of the kestrin program beside a bare SDL2
# program with the same window. It runs the sample game (build/game) for the start-up figures and
# a small scene made from it (build/bench-game: the sample's archives with the first story script
# replaced by bench/game/MAIN00.CPP) for the figures on a still message. Needs a display: run
# bench/play.
if(TARGET kestrin AND TARGET game_data AND TARGET kestrin_game_driver AND TARGET bench_bare_loop)
  set(bench_game ${CMAKE_BINARY_DIR}/bench-game)
  set(bench_local ${CMAKE_BINARY_DIR}/bench-game-work/Local)
  set(sample_game ${CMAKE_BINARY_DIR}/game)
  add_custom_command(OUTPUT ${bench_game}/Local.KAR
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${bench_local}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bench_game}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/game-work/stage/Local ${bench_local}
    COMMAND textconv ${CMAKE_CURRENT_SOURCE_DIR}/game/MAIN00.CPP ${bench_local}/Script/MAIN00.CPP
    COMMAND karpack pack ${bench_local} ${bench_game}/Local.KAR
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${sample_game}/Data.KAR ${bench_game}/Data.KAR
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${sample_game}/Voice.KAR ${bench_game}/Voice.KAR
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${sample_game}/GUI ${bench_game}/GUI
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${sample_game}/Icon ${bench_game}/Icon
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/game/MAIN00.CPP ${sample_game}/Local.KAR game_data textconv karpack
    VERBATIM)
  add_custom_target(bench_game DEPENDS ${bench_game}/Local.KAR)
  kestrin_bench(bench_play PlayBench.cpp LIBS kestrin_game_driver)
  target_include_directories(bench_play PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  get_property(plugins GLOBAL PROPERTY KESTRIN_PLUGIN_TARGETS)
  add_dependencies(bench_play kestrin game_data bench_game bench_bare_loop ${plugins})
  target_compile_definitions(bench_play PRIVATE KESTRIN_BIN_DIR="${KESTRIN_BIN_DIR}"
    KESTRIN_GAME_DIR="${sample_game}" KESTRIN_BENCH_GAME_DIR="${bench_game}"
    KESTRIN_BARE_LOOP="$<TARGET_FILE:bench_bare_loop>")
endif()
