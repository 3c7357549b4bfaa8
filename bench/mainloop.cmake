# The main loop's CPU time per idle frame and the time to the first frame, of the kestrin program
# side by side with a bare SDL2 program. Needs a display: run under xvfb-run like the tests.
if(TARGET kestrin)
  find_package(SDL2 REQUIRED)
  set(OpenGL_GL_PREFERENCE LEGACY)
  find_package(OpenGL REQUIRED)
  add_executable(bench_bare_loop BareLoop.cpp)
  target_link_libraries(bench_bare_loop PRIVATE SDL2::SDL2 OpenGL::GL)
  set_target_properties(bench_bare_loop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  kestrin_bench(bench_mainloop MainLoop_bench.cpp LIBS)
  add_dependencies(bench_mainloop kestrin bench_bare_loop)
  target_compile_definitions(bench_mainloop PRIVATE KESTRIN_PROGRAM="$<TARGET_FILE:kestrin>"
    KESTRIN_BARE_LOOP="$<TARGET_FILE:bench_bare_loop>")
endif()
