# Programs and files for which a check must tell the real cause, and the end-to-end tests that
# check them with the real talmod.exe (talmod64.exe in the 64-bit build).
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING)
    set(causes_src ${CMAKE_SOURCE_DIR}/tests/causes)
    set(causes_dir ${CMAKE_BINARY_DIR}/causes_fixtures)

    # The library the missing_dll program imports stays in a folder of its own, which nothing
    # searches.
    add_library(causes_absent SHARED ${causes_src}/absent_dll.cpp)
    set_target_properties(causes_absent PROPERTIES PREFIX "" OUTPUT_NAME causes_absent
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/causes_absent)
    add_executable(missing_dll WIN32 ${causes_src}/missing_dll.cpp)
    target_link_libraries(missing_dll PRIVATE causes_absent)

    add_executable(quick_console ${causes_src}/quick_console.cpp)

    # The launcher starts the GUI sample of the end-to-end fixtures by its Windows path.
    string(REPLACE "/" "\\\\" launched "Z:${CMAKE_BINARY_DIR}/e2e_fixtures/gui_sample.exe")
    add_executable(launcher WIN32 ${causes_src}/launcher.cpp)
    target_compile_definitions(launcher PRIVATE "LAUNCHED_PROGRAM=\"${launched}\"")

    add_executable(slow_window WIN32 ${causes_src}/slow_window.cpp)
    target_compile_definitions(slow_window PRIVATE SLOW_WINDOW_DELAY_MS=10000)

    set(causes_fixtures missing_dll quick_console launcher slow_window)
    foreach(fixture IN LISTS causes_fixtures)
        set_target_properties(${fixture} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${causes_dir})
    endforeach()
    # The slow sample loads the end-to-end sample library from its own folder.
    add_custom_command(TARGET slow_window POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:e2e_sample> ${causes_dir})
    add_dependencies(slow_window e2e_sample)
    file(WRITE ${causes_dir}/readme.txt "Not a program: the shell would open it in an editor.\r\n")
    add_custom_target(causes_fixtures ALL DEPENDS ${causes_fixtures} e2e_fixtures)

    foreach(stem causes_e2e drop_down_e2e handles_e2e)
        set(test ${stem}${TALMOD_BITS})
        add_executable(${test} ${causes_src}/${stem}.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_common.cpp)
        target_link_libraries(${test} PRIVATE talmod_driver GTest::gtest_main)
        target_compile_definitions(${test} PRIVATE "CAUSES_FIXTURE_DIR=\"${causes_dir}\"")
        add_dependencies(${test} causes_fixtures)
        add_test(NAME ${test} COMMAND ${test})
        # Windows, the clipboard and TALMOD.INI are shared by everything on the desktop.
        set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 300)
    endforeach()
endif()
