# The movie player in a window at 60 frames a second beside the frame dump tool decoding the same
# movie; run under one X server (xvfb-run).
if(TARGET qel_gui)
  kestrin_bench(bench_movie ${CMAKE_CURRENT_LIST_DIR}/MovieBench.cpp LIBS qel_gui cinevra_test_movies qel_platform)
  target_include_directories(bench_movie PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(bench_movie PRIVATE KESTRIN_PLUGIN_DIR="${KESTRIN_PLUGIN_DIR}"
    KESTRIN_MOVIEDUMP="$<TARGET_FILE:moviedump>")
  add_dependencies(bench_movie plugin_cinevra moviedump)
endif()
