# Printing for real under Wine: a host program prints through PrintReport onto the cups-pdf
# queue, and a shell test reads the PDFs back.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ)
    add_executable(talmod_print_host ${CMAKE_CURRENT_LIST_DIR}/printtests/print_host.cpp)
    talmod_link_all(talmod_print_host)
    add_executable(talmod_desktop_probe ${CMAKE_CURRENT_LIST_DIR}/printtests/desktop_probe.cpp)
    target_link_libraries(talmod_desktop_probe PRIVATE talmod_win_libs)

    add_test(NAME print_report_pdf${TALMOD_BITS}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/printtests/print_report_test.sh
                     $<TARGET_FILE:talmod_print_host> $<TARGET_FILE:talmod_desktop_probe>)
    set_tests_properties(print_report_pdf${TALMOD_BITS} PROPERTIES RESOURCE_LOCK "desktop;printer")
endif()
