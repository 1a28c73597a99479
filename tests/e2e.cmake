# Sample programs to check, and the end-to-end tests that drive the real talmod.exe with them.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING)
    enable_language(RC)
    set(e2e_src ${CMAKE_SOURCE_DIR}/tests)

    add_library(e2e_sample SHARED ${e2e_src}/fixtures/sample_dll.cpp ${e2e_src}/fixtures/sample_dll.rc)
    set_target_properties(e2e_sample PROPERTIES PREFIX "" OUTPUT_NAME e2e_sample
                          RUNTIME_OUTPUT_DIRECTORY ${E2E_FIXTURE_DIR})

    # GUI programs, so that starting them through the shell opens no console.
    add_executable(gui_sample WIN32 ${e2e_src}/fixtures/gui_sample.cpp)
    add_executable(slow_sample WIN32 ${e2e_src}/fixtures/gui_sample.cpp)
    target_compile_definitions(slow_sample PRIVATE SAMPLE_STARTUP_DELAY_MS=3000)
    add_executable(console_sample ${e2e_src}/fixtures/console_sample.cpp)
    add_executable(quit_sample ${e2e_src}/fixtures/quit_sample.cpp)
    set(e2e_samples gui_sample slow_sample console_sample quit_sample)
    foreach(sample IN LISTS e2e_samples)
        set_target_properties(${sample} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${E2E_FIXTURE_DIR})
    endforeach()
    add_custom_target(e2e_fixtures ALL DEPENDS e2e_sample ${e2e_samples})

    file(GLOB e2e_tests CONFIGURE_DEPENDS ${e2e_src}/e2e/*_e2e.cpp)
    foreach(src IN LISTS e2e_tests)
        get_filename_component(stem ${src} NAME_WE)
        set(name ${stem}${TALMOD_BITS})
        add_executable(${name} ${src} ${e2e_src}/e2e/e2e_common.cpp)
        target_link_libraries(${name} PRIVATE talmod_driver GTest::gtest_main)
        add_dependencies(${name} e2e_fixtures)
        add_test(NAME ${name} COMMAND ${name})
        # Windows, the clipboard and TALMOD.INI are shared by everything on the desktop.
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 300)
    endforeach()
endif()

# The driver's own parts, on the sample programs; needs no talmod.exe.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING)
    add_executable(e2e_driver${TALMOD_BITS} ${e2e_src}/e2e/driver_selftest.cpp ${e2e_src}/e2e/e2e_common.cpp)
    target_link_libraries(e2e_driver${TALMOD_BITS} PRIVATE talmod_driver GTest::gtest_main)
    add_dependencies(e2e_driver${TALMOD_BITS} e2e_fixtures)
    add_test(NAME e2e_driver${TALMOD_BITS} COMMAND e2e_driver${TALMOD_BITS})
    set_tests_properties(e2e_driver${TALMOD_BITS} PROPERTIES RESOURCE_LOCK desktop)
endif()
