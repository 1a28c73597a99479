# The main window checked a hundred times in a row, counting what it holds of the system.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING AND TARGET talmod_app_win)
    talmod_add_test(check_resources_wintest${TALMOD_BITS}
        SOURCES ${CMAKE_SOURCE_DIR}/tests/resources/check_resources_wintest.cpp LOCKS desktop)
    set_tests_properties(check_resources_wintest${TALMOD_BITS} PROPERTIES TIMEOUT 300)
endif()
