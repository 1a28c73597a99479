# The desktop pool. A test registered with the "desktop" lock (anywhere in the tree, directly or
# through talmod_add_test's LOCKS) asks ctest for one desktop of the pool instead: a resource
# group "desktops:1", which ctest fills from the resource spec that tests/harness/desktops.sh
# writes. Its other locks (the printer's) stay. Without a resource spec ctest ignores the groups;
# TALMOD_DESKTOP_TEST then makes tests/harness/desktop_run.sh hold the default desktop's lock, so
# such tests still run one at a time. Every Windows test finds Wine's tools through the shims
# that put it on its desktop, also a shell test that calls them itself.
set(TALMOD_HARNESS_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/harness)
cmake_path(NORMAL_PATH TALMOD_HARNESS_DIR)

function(talmod_desktop_tests)
    if(NOT TALMOD_WINDOWS OR NOT BUILD_TESTING)
        return()
    endif()
    get_property(tests DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY TESTS)
    foreach(test IN LISTS tests)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                     "PATH=path_list_prepend:${TALMOD_HARNESS_DIR}/bin")
        get_property(locks TEST ${test} PROPERTY RESOURCE_LOCK)
        if("desktop" IN_LIST locks)
            list(REMOVE_ITEM locks desktop)
            set_property(TEST ${test} PROPERTY RESOURCE_LOCK ${locks})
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
endfunction()
