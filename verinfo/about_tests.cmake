# The about dialog driven from outside: a host program shows it, the wintest works its keys.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ)
    add_executable(talmod_about_host ${CMAKE_CURRENT_LIST_DIR}/testhost/about_host.cpp)
    talmod_link_all(talmod_about_host)
    if(TEST about_dialog_wintest${TALMOD_BITS})
        set_tests_properties(about_dialog_wintest${TALMOD_BITS} PROPERTIES RESOURCE_LOCK desktop)
    endif()
endif()

# The same through the real program's Info button and menu item.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ AND "tests" IN_LIST TALMOD_EXTRA_DIRS)
    add_executable(about_e2e${TALMOD_BITS} ${CMAKE_CURRENT_LIST_DIR}/e2e/about_e2e.cpp)
    target_include_directories(about_e2e${TALMOD_BITS} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(about_e2e${TALMOD_BITS} PRIVATE talmod_driver GTest::gtest_main)
    add_test(NAME about_e2e${TALMOD_BITS} COMMAND about_e2e${TALMOD_BITS})
    set_tests_properties(about_e2e${TALMOD_BITS} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 300)
endif()
