# Stopping waiting workers: a sleeping thread, an archive's loader thread.
kestrin_bench(bench_thread_stop ${CMAKE_CURRENT_LIST_DIR}/ThreadStop_bench.cpp LIBS qel_core)
