kestrin_bench(bench_text text_bench.cpp LIBS qel_core benchmark::benchmark_main)
