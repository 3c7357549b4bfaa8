# A page of cached glyphs drawn through the tile font, side by side with one draw of the same quads.
if(TARGET qel_graphics)
  kestrin_bench(bench_tilefont TileFont_bench.cpp LIBS qel_graphics qel_platform)
endif()
