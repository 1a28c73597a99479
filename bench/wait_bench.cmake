# The wait's benchmark: it drives the real program, so it needs the end-to-end driver and the
# fixtures of a build with tests. Run by bench/run.sh wait, not a test.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING)
    add_executable(wait_bench ${CMAKE_SOURCE_DIR}/bench/wait_bench.cpp)
    target_link_libraries(wait_bench PRIVATE talmod_driver shell32)
    target_compile_definitions(wait_bench PRIVATE "CAUSES_FIXTURE_DIR=\"${CMAKE_BINARY_DIR}/causes_fixtures\"")
    add_dependencies(wait_bench causes_fixtures)
endif()
