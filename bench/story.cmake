# Loading the read-message record of a script from a large, shuffled file.
kestrin_bench(bench_story MsgHistory_bench.cpp LIBS avg_game)
