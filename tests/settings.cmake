# The settings file on the real TALMOD.INI under Wine, and the program driven from outside
# with its settings. Both share the Windows directory's TALMOD.INI with everything else.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING)
    set(settings_src ${CMAKE_SOURCE_DIR}/tests/settings)

    talmod_add_test(settings_profile${TALMOD_BITS} SOURCES ${settings_src}/profile_wintest.cpp LOCKS desktop)

    if(EXISTS ${settings_src}/settings_e2e.cpp)
        add_executable(settings_e2e${TALMOD_BITS} ${settings_src}/settings_e2e.cpp)
        target_link_libraries(settings_e2e${TALMOD_BITS} PRIVATE talmod_driver GTest::gtest_main)
        # The two long cases run as tests of their own, so that each can have a desktop of its own
        # beside the rest.
        set(long_cases "Settings.TwoInstancesClosingAtOnce*" "Settings.AnyStoredColumnWidth*")
        string(REPLACE ";" ":" long_filter "${long_cases}")
        add_test(NAME settings_e2e${TALMOD_BITS} COMMAND settings_e2e${TALMOD_BITS} --gtest_filter=-${long_filter})
        add_test(NAME settings_e2e_pair${TALMOD_BITS}
                 COMMAND settings_e2e${TALMOD_BITS} --gtest_filter=Settings.TwoInstancesClosingAtOnce*)
        add_test(NAME settings_e2e_widths${TALMOD_BITS}
                 COMMAND settings_e2e${TALMOD_BITS} --gtest_filter=Settings.AnyStoredColumnWidth*)
        set_tests_properties(settings_e2e${TALMOD_BITS} settings_e2e_pair${TALMOD_BITS} settings_e2e_widths${TALMOD_BITS}
                             PROPERTIES RESOURCE_LOCK desktop TIMEOUT 600)
        if(TALMOD_BITS EQUAL 64 AND TALMOD_WIN32_BUILD)
            # Two instances of different editions share the settings file and its lock.
            target_compile_definitions(settings_e2e64 PRIVATE "TALMOD32_EXE=\"${TALMOD_WIN32_BUILD}/talmod.exe\"")
        endif()
    endif()
endif()
