# Decoding and RGB conversion of every frame through the movie plug-in beside libtheora's decode
# alone of the same movie, encoded when the benchmark starts.
kestrin_bench(bench_cinevra ${CMAKE_CURRENT_LIST_DIR}/CinevraBench.cpp LIBS cinevra_test_movies cinevra_decoder qel_core)
target_compile_definitions(bench_cinevra PRIVATE KESTRIN_PLUGIN_DIR="${KESTRIN_PLUGIN_DIR}")
add_dependencies(bench_cinevra plugin_cinevra)
