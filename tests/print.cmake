# Printing for real under Wine: a host program prints through PrintReport onto the cups-pdf
# queue, and a shell test reads the PDFs back.
# Tests that take the printer away hold this lock as well as ctest's, so that test runs of
# several build trees on one machine do not pull the shared queue from under each other. flock's
# -o keeps the lock's descriptor from the test, and so from Wine processes that outlive it.
set(TALMOD_PRINTER_LOCK_FILE /tmp/talmod-printer.lock)
set(print_src ${CMAKE_SOURCE_DIR}/tests/print)

if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ AND TARGET talmod_output_win)
    add_executable(talmod_print_host ${print_src}/print_host.cpp)
    talmod_link_all(talmod_print_host)
    add_executable(talmod_desktop_probe ${print_src}/desktop_probe.cpp)
    target_link_libraries(talmod_desktop_probe PRIVATE talmod_win_libs)

    add_test(NAME print_report_pdf${TALMOD_BITS}
             COMMAND flock -o ${TALMOD_PRINTER_LOCK_FILE} ${CMAKE_CROSSCOMPILING_EMULATOR}
                     bash ${print_src}/print_report_test.sh
                     $<TARGET_FILE:talmod_print_host> $<TARGET_FILE:talmod_desktop_probe>)
    set_tests_properties(print_report_pdf${TALMOD_BITS} PROPERTIES RESOURCE_LOCK "desktop;printer")
endif()

# The same through the real program, worked by the end-to-end driver.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ)
    add_executable(print_e2e${TALMOD_BITS} ${print_src}/print_e2e.cpp)
    target_compile_definitions(print_e2e${TALMOD_BITS} PRIVATE "PRINT_TESTS_DIR=\"${print_src}\"")
    target_include_directories(print_e2e${TALMOD_BITS} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(print_e2e${TALMOD_BITS} PRIVATE talmod_driver GTest::gtest_main)
    add_dependencies(print_e2e${TALMOD_BITS} e2e_fixtures)
    # The CUPS queue belongs to the whole machine: TALMOD_PRINTER_LOCK_FILE above.
    add_test(NAME print_e2e${TALMOD_BITS}
             COMMAND flock -o ${TALMOD_PRINTER_LOCK_FILE} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:print_e2e${TALMOD_BITS}>)
    set_tests_properties(print_e2e${TALMOD_BITS} PROPERTIES RESOURCE_LOCK "desktop;printer" TIMEOUT 300)
endif()
