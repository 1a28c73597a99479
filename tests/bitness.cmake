# The two editions against each other: a sample program of this build's bitness, and in the
# 64-bit build the tests that drive talmod.exe (from the 32-bit build) and talmod64.exe with the
# samples of both builds.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING)
    set(bitness_fixture_dir ${CMAKE_BINARY_DIR}/bitness_fixtures)
    add_executable(bitness_sample WIN32 ${CMAKE_SOURCE_DIR}/tests/bitness/bitness_sample.cpp)
    set_target_properties(bitness_sample PROPERTIES OUTPUT_NAME bitness_sample${TALMOD_BITS}
                          RUNTIME_OUTPUT_DIRECTORY ${bitness_fixture_dir})
    target_link_libraries(bitness_sample PRIVATE version)
    target_include_directories(bitness_sample PRIVATE ${CMAKE_SOURCE_DIR})
    # The fixture libraries of this build's bitness, beside the sample, which loads them from there.
    foreach(dll verdll_twotrans verdll_notrans)
        add_custom_command(TARGET bitness_sample POST_BUILD
                           COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${dll}> ${bitness_fixture_dir})
        add_dependencies(bitness_sample ${dll})
    endforeach()

    if(TALMOD_BITS EQUAL 64 AND TALMOD_WIN32_BUILD)
        set(test bitness_e2e)
        add_executable(${test} ${CMAKE_SOURCE_DIR}/tests/bitness/bitness_e2e.cpp
                       ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_common.cpp)
        target_include_directories(${test} PRIVATE ${CMAKE_SOURCE_DIR}/inspect/fixtures)
        target_link_libraries(${test} PRIVATE talmod_driver version GTest::gtest_main)
        target_compile_definitions(${test} PRIVATE
            "TALMOD32_EXE=\"${TALMOD_WIN32_BUILD}/talmod.exe\""
            "SAMPLE32_EXE=\"${TALMOD_WIN32_BUILD}/bitness_fixtures/bitness_sample32.exe\""
            "VERDLL32_DLL=\"${TALMOD_WIN32_BUILD}/bitness_fixtures/verdll_twotrans.dll\""
            "QUIT32_EXE=\"${TALMOD_WIN32_BUILD}/e2e_fixtures/quit_sample.exe\""
            "SAMPLE64_EXE=\"$<TARGET_FILE:bitness_sample>\""
            "QUIT64_EXE=\"$<TARGET_FILE:quit_sample>\"")
        add_dependencies(${test} bitness_sample e2e_fixtures)
        add_test(NAME ${test} COMMAND ${test})
        # Windows, the clipboard and TALMOD.INI are shared by everything on the desktop.
        set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 600)
    endif()
endif()
