# libFuzzer targets, built only in the fuzz build (clang, -DTALMOD_FUZZ=ON). Each runs briefly
# under ctest over its committed corpus, which so doubles as a set of regression inputs; new
# inputs the run finds go to the build directory, never into the committed corpus.
if(TALMOD_FUZZ)
    set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

    add_executable(version_data_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/version_data_fuzzer.cpp
                   ${CMAKE_SOURCE_DIR}/inspect/version_data.cpp ${CMAKE_SOURCE_DIR}/inspect/version_lookup.cpp)
    target_include_directories(version_data_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(version_data_fuzzer PRIVATE ${fuzz_flags})
    target_link_options(version_data_fuzzer PRIVATE ${fuzz_flags})

    # Writes the hand-made seeds of the corpus: version_corpus <directory>.
    add_executable(version_corpus ${CMAKE_SOURCE_DIR}/fuzz/version_corpus.cpp ${CMAKE_SOURCE_DIR}/inspect/version_data.cpp)
    target_include_directories(version_corpus PRIVATE ${CMAKE_SOURCE_DIR})

    set(found_dir ${CMAKE_BINARY_DIR}/fuzz_found/version_data)
    file(MAKE_DIRECTORY ${found_dir} ${CMAKE_BINARY_DIR}/fuzz_artifacts)
    add_test(NAME version_data_fuzz
             COMMAND version_data_fuzzer -max_total_time=20 -rss_limit_mb=1024 -timeout=10
                     -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz_artifacts/version_data_
                     ${found_dir} ${CMAKE_SOURCE_DIR}/fuzz/corpus/version_data)
endif()
