# First-time glyph rendering through the font units, side by side with FreeType rendering directly.
find_package(Freetype)
find_package(Fontconfig)
if(TARGET qel_graphics AND Freetype_FOUND AND Fontconfig_FOUND)
  kestrin_bench(bench_fonts FontUnit_bench.cpp LIBS qel_graphics Freetype::Freetype Fontconfig::Fontconfig)
endif()
