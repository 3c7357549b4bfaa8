# Loading and uploading a large TEX picture through the texture class, side by side with one plain
# upload of the same pixels. Needs a display: run under xvfb-run like the tests.
if(TARGET qel_graphics)
  kestrin_bench(bench_textures Texture_bench.cpp LIBS qel_graphics qel_platform)
endif()
