kestrin_bench(bench_tdf ${CMAKE_CURRENT_LIST_DIR}/TDFNode_bench.cpp LIBS qel_core)
