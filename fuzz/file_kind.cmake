# The header read of the check command, fuzzed like the version data (see fuzz.cmake).
if(TALMOD_FUZZ)
    set(file_kind_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_executable(file_kind_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/file_kind_fuzzer.cpp ${CMAKE_SOURCE_DIR}/app/file_kind.cpp)
    target_include_directories(file_kind_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(file_kind_fuzzer PRIVATE ${file_kind_flags})
    target_link_options(file_kind_fuzzer PRIVATE ${file_kind_flags})

    set(file_kind_found ${CMAKE_BINARY_DIR}/fuzz_found/file_kind)
    file(MAKE_DIRECTORY ${file_kind_found} ${CMAKE_BINARY_DIR}/fuzz_artifacts)
    add_test(NAME file_kind_fuzz
             COMMAND file_kind_fuzzer -max_total_time=10 -rss_limit_mb=1024 -timeout=10
                     -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz_artifacts/file_kind_
                     ${file_kind_found} ${CMAKE_SOURCE_DIR}/fuzz/corpus/file_kind)
endif()
