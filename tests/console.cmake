# The console edition end to end under Wine: talmodc against the window edition's clipboard on
# one fixture (console_e2e), and its command line driven from a Python script
# (console_cli_test.py): formats, comparisons, the watch, --who and every exit status.
# The targets of tests/e2e.cmake and inspect/fixtures.cmake it uses may be defined after it.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING AND TARGET talmodc)
    enable_language(RC)
    set(console_src ${CMAKE_SOURCE_DIR}/tests/console)
    set(console_fixture_dir ${CMAKE_BINARY_DIR}/console_fixtures)

    add_executable(watchhost WIN32 ${console_src}/watchhost.cpp)
    set_target_properties(watchhost PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${console_fixture_dir})
    # WIN32 only to open no console window; it has no window and uses main.
    if(MINGW)
        target_link_options(watchhost PRIVATE -mconsole)
    endif()

    add_library(watch_plugin SHARED ${CMAKE_SOURCE_DIR}/tests/fixtures/sample_dll.cpp)
    set_target_properties(watch_plugin PROPERTIES PREFIX "" OUTPUT_NAME watch_plugin
                          RUNTIME_OUTPUT_DIRECTORY ${console_fixture_dir})

    # A second e2e_sample.dll with another version and size, in a folder of its own.
    add_library(changed_sample SHARED ${CMAKE_SOURCE_DIR}/tests/fixtures/sample_dll.cpp
                ${console_src}/changed_sample.rc ${console_src}/padding.cpp)
    set_target_properties(changed_sample PROPERTIES PREFIX "" OUTPUT_NAME e2e_sample
                          RUNTIME_OUTPUT_DIRECTORY ${console_fixture_dir}/changed
                          ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/console_fixtures_lib)

    add_custom_target(console_fixtures ALL DEPENDS watchhost watch_plugin changed_sample talmodc)

    # The 64-bit edition also reads the 32-bit build's host.
    set(other_host "")
    if(TALMOD_BITS EQUAL 64 AND TALMOD_WIN32_BUILD)
        set(other_host --modhost32 ${TALMOD_WIN32_BUILD}/fixtures/modhost.exe
            --sample-dll32 ${TALMOD_WIN32_BUILD}/e2e_fixtures/e2e_sample.dll)
    endif()
    set(test console_cli${TALMOD_BITS})
    add_test(NAME ${test} COMMAND python3 ${console_src}/console_cli_test.py ${other_host}
        --talmodc $<TARGET_FILE:talmodc>
        --bits ${TALMOD_BITS}
        --modhost $<TARGET_FILE:modhost>
        --sample-dll $<TARGET_FILE:e2e_sample>
        --changed-dll $<TARGET_FILE:changed_sample>
        --watchhost $<TARGET_FILE:watchhost>
        --plugin $<TARGET_FILE:watch_plugin>
        --gui-sample $<TARGET_FILE:gui_sample>
        --quit-sample $<TARGET_FILE:quit_sample>
        --work ${CMAKE_BINARY_DIR}/console_work)
    # It reads TALMOD.INI and, in one case, writes it; the dates follow the prefix's locale.
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 600)

    set(test console_e2e${TALMOD_BITS})
    add_executable(${test} ${console_src}/console_e2e.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_common.cpp)
    target_link_libraries(${test} PRIVATE talmod_driver GTest::gtest_main)
    target_compile_definitions(${test} PRIVATE "TALMODC_EXE=\"$<TARGET_FILE:talmodc>\"")
    add_dependencies(${test} e2e_fixtures talmodc)
    add_test(NAME ${test} COMMAND ${test})
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 300)
endif()
