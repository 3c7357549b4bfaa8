# Stream and index speeds: the file stream side by side with a plain unbuffered read loop.
kestrin_bench(bench_streams streams_bench.cpp LIBS qel_core)
