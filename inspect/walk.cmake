# The module walk's tests against the real system: modhost processes loading the fixture DLLs.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ)
    # The test reads the fixtures from a Windows path; under Wine the build tree is on drive Z:.
    set(walk_fixture_dir ${CMAKE_BINARY_DIR}/fixtures)
    if(NOT CMAKE_HOST_WIN32)
        set(walk_fixture_dir "Z:${walk_fixture_dir}")
    endif()
    set(walk_test module_walk_system_test${TALMOD_BITS})
    # The desktop lock: the dates and times are formatted by the prefix's locale settings, which a
    # test with another LANG rewrites while it runs.
    talmod_add_test(${walk_test} SOURCES ${CMAKE_SOURCE_DIR}/inspect/test/walk/module_walk_system_test.cpp
                    LIBS psapi LOCKS desktop)
    target_compile_definitions(${walk_test} PRIVATE TALMOD_FIXTURE_DIR="${walk_fixture_dir}")
    add_dependencies(${walk_test} talmod_fixtures)
endif()
