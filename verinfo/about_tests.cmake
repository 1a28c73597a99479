# The about dialog driven from outside: a host program shows it, the wintest works its keys.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ)
    add_executable(talmod_about_host ${CMAKE_CURRENT_LIST_DIR}/test/about_host.cpp)
    talmod_link_all(talmod_about_host)
    if(TEST about_dialog_wintest${TALMOD_BITS})
        set_tests_properties(about_dialog_wintest${TALMOD_BITS} PROPERTIES RESOURCE_LOCK desktop)
    endif()
endif()
