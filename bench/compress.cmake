# Decompression through the bridge and the Zip plug-in beside a direct zlib call.
find_package(ZLIB REQUIRED)
kestrin_bench(bench_compress ${CMAKE_CURRENT_LIST_DIR}/CompressBench.cpp LIBS qel_core ZLIB::ZLIB)
target_compile_definitions(bench_compress PRIVATE KESTRIN_PLUGIN_DIR="${KESTRIN_PLUGIN_DIR}")
add_dependencies(bench_compress compress_zip)
