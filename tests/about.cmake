# The about dialog through the real program's Info button and menu item.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ)
    add_executable(about_e2e${TALMOD_BITS} ${CMAKE_SOURCE_DIR}/tests/about/about_e2e.cpp)
    target_include_directories(about_e2e${TALMOD_BITS} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(about_e2e${TALMOD_BITS} PRIVATE talmod_driver GTest::gtest_main)
    add_test(NAME about_e2e${TALMOD_BITS} COMMAND about_e2e${TALMOD_BITS})
    set_tests_properties(about_e2e${TALMOD_BITS} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 300)
endif()
