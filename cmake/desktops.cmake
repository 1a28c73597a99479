# The desktop pool. A test registered with the "desktop" lock (anywhere in the tree, directly or
# through talmod_add_test's LOCKS) may take one desktop of the pool instead: a resource group
# "desktops:1", which ctest fills from the resource spec that tests/harness/desktops.sh writes
# and exports as TALMOD_DESKTOP_SPEC. Only when that spec is there does the "desktop" lock go
# (its other locks, the printer's, stay): a plain ctest ignores resource groups, and the lock
# keeps such tests one after another on the default desktop. TALMOD_DESKTOP_TEST tells
# tests/harness/desktop_run.sh that the test wants a desktop to itself. Every Windows test runs
# through that wrapper (a shell or Python test too), and finds Wine's tools through the shims
# that keep their output from the Wine processes they start.
set(TALMOD_HARNESS_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/harness)
cmake_path(NORMAL_PATH TALMOD_HARNESS_DIR)

function(talmod_desktop_tests)
    if(NOT TALMOD_WINDOWS OR NOT BUILD_TESTING)
        return()
    endif()
    # ctest reads this before the tests' definitions: every test's command goes through the
    # wrapper, and with a pool the set_tests_properties of a desktop test leaves the "desktop"
    # lock out.
    set(pool_file ${CMAKE_BINARY_DIR}/desktop_pool_tests.cmake)
    set(pool [=[
# Written by cmake/desktops.cmake.
# Every test runs through desktop_run.sh, also one registered with a shell or another program
# as its command: it gets its desktop's WINEPREFIX and DISPLAY, and no Wine process it starts
# can hold its output or its locks.
function(add_test name)
    set(code "_add_test([==[${name}]==]")
    set(wrapped FALSE)
    foreach(i RANGE 1 ${ARGC})
        if(i LESS ARGC AND "${ARGV${i}}" MATCHES "/desktop_run\\.sh$")
            set(wrapped TRUE)
        endif()
    endforeach()
    if(NOT wrapped)
        string(APPEND code " [==[@TALMOD_HARNESS_DIR@/desktop_run.sh]==]")
    endif()
    foreach(i RANGE 1 ${ARGC})
        if(i LESS ARGC)
            string(APPEND code " [==[${ARGV${i}}]==]")
        endif()
    endforeach()
    cmake_language(EVAL CODE "${code})")
endfunction()
if(DEFINED ENV{TALMOD_DESKTOP_SPEC} AND EXISTS "$ENV{TALMOD_DESKTOP_SPEC}")
    function(set_tests_properties)
        # ctest adds up the locks a test is given, so the lock is left out of the one call.
        set(code "_set_tests_properties(")
        set(skip -1)
        foreach(i RANGE 0 ${ARGC})
            if(i LESS ARGC AND NOT i EQUAL skip)
                set(arg "${ARGV${i}}")
                math(EXPR next "${i} + 1")
                if(arg STREQUAL "RESOURCE_LOCK" AND DEFINED talmod_pool_locks_${ARGV0})
                    set(skip ${next})
                    string(APPEND code " RESOURCE_LOCK [==[${talmod_pool_locks_${ARGV0}}]==]")
                else()
                    string(APPEND code " [==[${arg}]==]")
                endif()
            endif()
        endforeach()
        cmake_language(EVAL CODE "${code})")
    endfunction()
]=])
    string(CONFIGURE "${pool}" pool @ONLY)
    get_property(tests DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY TESTS)
    foreach(test IN LISTS tests)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                     "PATH=path_list_prepend:${TALMOD_HARNESS_DIR}/bin")
        get_property(locks TEST ${test} PROPERTY RESOURCE_LOCK)
        # The printer queue is the machine's, and the printing tests take it away and bring it
        # back; Wine copies the printers into a prefix when a program starts. On desktops of
        # their own the other tests would see it come and go, so nothing runs beside those.
        # First of all (the highest cost), while nothing else runs yet.
        if("printer" IN_LIST locks)
            set_property(TEST ${test} PROPERTY RUN_SERIAL TRUE)
            set_property(TEST ${test} PROPERTY COST 100000)
        endif()
        if("desktop" IN_LIST locks)
            list(REMOVE_ITEM locks desktop)
            string(APPEND pool "    set([==[talmod_pool_locks_${test}]==] \"${locks}\")\n")
            set_property(TEST ${test} APPEND PROPERTY RESOURCE_GROUPS "desktops:1")
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "TALMOD_DESKTOP_TEST=1")
            # They wait for a free desktop: start them first, the long ones (given a longer
            # timeout) before the others, so that the pool is not left with one long tail.
            get_property(cost TEST ${test} PROPERTY COST)
            if(NOT cost)
                get_property(timeout TEST ${test} PROPERTY TIMEOUT)
                if(NOT timeout)
                    set(timeout 100)
                endif()
                set_property(TEST ${test} PROPERTY COST ${timeout})
            endif()
        endif()
    endforeach()
    string(APPEND pool "endif()\n")
    file(WRITE ${pool_file} "${pool}")
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${pool_file})
endfunction()
