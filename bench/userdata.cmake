# Reading and saving the player's seen lists, and finding the layers of a many-layered picture.
kestrin_bench(bench_userdata ${CMAKE_CURRENT_LIST_DIR}/UserData_bench.cpp LIBS avg_game)
