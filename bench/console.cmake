# The console edition's benchmark: built where the console edition is, run by
# bench/run_console.sh, not a test.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND TARGET talmodc AND TARGET talmod_fixtures)
    set(console_bench_fixture_dir ${CMAKE_BINARY_DIR}/fixtures)
    set(console_bench_talmodc $<TARGET_FILE:talmodc>)
    if(NOT CMAKE_HOST_WIN32)
        set(console_bench_fixture_dir "Z:${console_bench_fixture_dir}")
        set(console_bench_talmodc "Z:$<TARGET_FILE:talmodc>")
    endif()
    add_executable(console_bench ${CMAKE_SOURCE_DIR}/bench/console_bench.cpp)
    talmod_link_all(console_bench)
    target_compile_definitions(console_bench PRIVATE TALMOD_FIXTURE_DIR="${console_bench_fixture_dir}"
                               "TALMODC_EXE=\"${console_bench_talmodc}\"")
    add_dependencies(console_bench talmod_fixtures talmodc)
endif()
