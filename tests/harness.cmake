# The suite's own machinery: the wrapper every Windows test runs through, the system processes
# of a desktop ending between two tests, the desktops of a pool kept apart, and the report at
# the end of scripts/test.sh.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ)
    set(harness_src ${CMAKE_SOURCE_DIR}/tests/harness)
    add_test(NAME harness_relay${TALMOD_BITS} COMMAND bash ${harness_src}/relay_test.sh)

    add_test(NAME harness_services${TALMOD_BITS}
             COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} bash ${harness_src}/services_test.sh
                     $<TARGET_FILE:e2e_driver${TALMOD_BITS}>)
    # It ends its desktop's system processes.
    set_tests_properties(harness_services${TALMOD_BITS} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 600)

    add_executable(harness_probe ${harness_src}/harness_probe.cpp)
    target_link_libraries(harness_probe PRIVATE user32 kernel32)
    add_test(NAME harness_desktops${TALMOD_BITS}
             COMMAND bash ${harness_src}/desktops_test.sh $<TARGET_FILE:harness_probe>)
    set_tests_properties(harness_desktops${TALMOD_BITS} PROPERTIES TIMEOUT 600)
endif()

# The end of scripts/test.sh: failing tests named, their logs whole. Needs no Windows build.
if(BUILD_TESTING AND NOT TALMOD_FUZZ AND NOT TALMOD_WINDOWS)
    add_test(NAME suite_report COMMAND bash ${CMAKE_SOURCE_DIR}/tests/harness/report_test.sh)
endif()
