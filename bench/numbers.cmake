# Digest and generator speeds, each side by side with a reference implementation in the same run.
find_package(OpenSSL QUIET)
if(OpenSSL_FOUND)
  kestrin_bench(bench_md5 md5_bench.cpp LIBS qel_core OpenSSL::Crypto)
endif()
kestrin_bench(bench_random random_bench.cpp LIBS qel_core)
