# Ogg Vorbis decoding through the audio bridge and the "Audio.VorbisOGG" plug-in beside
# libvorbisfile called directly; the sound is encoded when the benchmark starts.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
kestrin_bench(bench_audio ${CMAKE_CURRENT_LIST_DIR}/AudioDecodeBench.cpp LIBS qel_audio genlib PkgConfig::BENCH_VORBIS)
target_include_directories(bench_audio PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_audio PRIVATE KESTRIN_PLUGIN_DIR="${KESTRIN_PLUGIN_DIR}")
add_dependencies(bench_audio audio_vorbis)
