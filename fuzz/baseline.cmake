# The console edition's reader of saved lists under libFuzzer, in the fuzz build; like the other
# targets it runs briefly over its committed corpus.
if(TALMOD_FUZZ)
    set(baseline_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_executable(baseline_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/baseline_fuzzer.cpp
        ${CMAKE_SOURCE_DIR}/console/compare.cpp ${CMAKE_SOURCE_DIR}/console/json.cpp
        ${CMAKE_SOURCE_DIR}/console/text_codec.cpp ${CMAKE_SOURCE_DIR}/console/options.cpp
        ${CMAKE_SOURCE_DIR}/console/module_table.cpp ${CMAKE_SOURCE_DIR}/console/sha256.cpp
        ${CMAKE_SOURCE_DIR}/ui/grid_model.cpp ${CMAKE_SOURCE_DIR}/ui/grid_geometry.cpp
        ${CMAKE_SOURCE_DIR}/app/language.cpp
        ${CMAKE_SOURCE_DIR}/output/clipboard_text.cpp ${CMAKE_SOURCE_DIR}/inspect/module_list.cpp
        ${CMAKE_SOURCE_DIR}/inspect/locale_format.cpp ${CMAKE_SOURCE_DIR}/base/errors.cpp)
    target_include_directories(baseline_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(baseline_fuzzer PRIVATE ${baseline_fuzz_flags})
    target_link_options(baseline_fuzzer PRIVATE ${baseline_fuzz_flags})

    set(found_dir ${CMAKE_BINARY_DIR}/fuzz_found/baseline)
    file(MAKE_DIRECTORY ${found_dir} ${CMAKE_BINARY_DIR}/fuzz_artifacts)
    add_test(NAME baseline_fuzz
             COMMAND baseline_fuzzer -max_total_time=20 -rss_limit_mb=1024 -timeout=10
                     -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz_artifacts/baseline_
                     ${found_dir} ${CMAKE_SOURCE_DIR}/fuzz/corpus/baseline)
endif()
