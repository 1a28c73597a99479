# The real program on paths typed in every form, on libraries of one name from two folders and on
# libraries in folders whose names the ANSI code page cannot spell: identity_host.exe loads what
# the test lists for it.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING)
    set(identity_fixture_dir ${CMAKE_BINARY_DIR}/identity_fixtures)
    add_executable(identity_host WIN32 ${CMAKE_SOURCE_DIR}/tests/identity/identity_host.cpp)
    set_target_properties(identity_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${identity_fixture_dir})

    set(test identity_e2e${TALMOD_BITS})
    add_executable(${test} ${CMAKE_SOURCE_DIR}/tests/identity/identity_e2e.cpp
                   ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_common.cpp)
    target_include_directories(${test} PRIVATE ${CMAKE_SOURCE_DIR}/inspect/fixtures)
    target_link_libraries(${test} PRIVATE talmod_driver GTest::gtest_main)
    target_compile_definitions(${test} PRIVATE
        "IDENTITY_HOST_EXE=\"$<TARGET_FILE:identity_host>\""
        "SAMPLE_DLL=\"$<TARGET_FILE:e2e_sample>\""
        "VERDLL_DLL=\"$<TARGET_FILE:verdll_twotrans>\"")
    if(TALMOD_BITS EQUAL 64 AND TALMOD_WIN32_BUILD)
        # The 32-bit build's host and libraries too: talmod64 on a 32-bit process.
        target_compile_definitions(${test} PRIVATE
            "IDENTITY_HOST32_EXE=\"${TALMOD_WIN32_BUILD}/identity_fixtures/identity_host.exe\""
            "SAMPLE32_DLL=\"${TALMOD_WIN32_BUILD}/e2e_fixtures/e2e_sample.dll\""
            "VERDLL32_DLL=\"${TALMOD_WIN32_BUILD}/fixtures/verdll_twotrans.dll\"")
    endif()
    add_dependencies(${test} identity_host e2e_fixtures talmod_fixtures)
    add_test(NAME ${test} COMMAND ${test})
    # Windows, the clipboard and TALMOD.INI are shared by everything on the desktop.
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 600)
endif()

# Press to filled grid of both editions on one 32-bit program (bench/run.sh checks): driven
# through the windows, so it lives beside the driver and the host it needs. Not a test.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND TARGET talmod_driver)
    add_executable(check_bench ${CMAKE_SOURCE_DIR}/bench/check_bench.cpp)
    target_link_libraries(check_bench PRIVATE talmod_driver)
    if(TARGET identity_host)
        add_dependencies(check_bench identity_host)
    endif()
endif()
