# The tone decoder in a folder of test plug-ins, as the Ogg Vorbis decoder and as two decoders
# the bridge must refuse; the source and buffer tests use the program's real decoders.
set(audio_fixture_dir ${CMAKE_BINARY_DIR}/tests/audio-plugins)
function(kestrin_tone_decoder file_name)
  string(MAKE_C_IDENTIFIER fixture_${file_name} target)
  add_library(${target} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ToneDecoder.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".DLL" OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${audio_fixture_dir} CXX_VISIBILITY_PRESET hidden)
  add_dependencies(test_OpenALEE_AudioPlugIn_test ${target})
  add_dependencies(test_OpenALEE_AudioPlayer_test ${target})
endfunction()
kestrin_tone_decoder(Audio.VorbisOGG FIXTURE_VERSION=2)
kestrin_tone_decoder(Audio.Old FIXTURE_VERSION=1)
kestrin_tone_decoder(Audio.Refuse FIXTURE_VERSION=2 FIXTURE_REFUSES)
foreach(test AudioPlugIn AudioPlayer)
  target_compile_definitions(test_OpenALEE_${test}_test PRIVATE KESTRIN_AUDIO_FIXTURE_DIR="${audio_fixture_dir}")
endforeach()
# The source and buffer tests decode with the real plug-ins and encode their own sounds.
target_link_libraries(test_OpenALEE_AudioSource_test PRIVATE genlib)
add_dependencies(test_OpenALEE_AudioSource_test audio_wav audio_vorbis)
target_compile_definitions(test_OpenALEE_AudioSource_test PRIVATE KESTRIN_PLUGIN_DIR="${KESTRIN_PLUGIN_DIR}")
# The player heard through the wave writer, with the real Ogg Vorbis decoder and sounds encoded here.
target_link_libraries(test_OpenALEE_AudioPlayerMix_test PRIVATE genlib)
add_dependencies(test_OpenALEE_AudioPlayerMix_test audio_vorbis)
target_compile_definitions(test_OpenALEE_AudioPlayerMix_test PRIVATE KESTRIN_PLUGIN_DIR="${KESTRIN_PLUGIN_DIR}")
