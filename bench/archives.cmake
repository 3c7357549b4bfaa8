kestrin_bench(bench_kar3 ${CMAKE_CURRENT_LIST_DIR}/KAR3_bench.cpp LIBS qel_core karpack_writer)
