# Programs that the Wine test of the check's system side starts through the shell: one that
# serves a window, one that never takes a message, one console program. They go beside the
# other fixtures in ${CMAKE_BINARY_DIR}/fixtures/.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING)
    set(readyprobe_src ${CMAKE_SOURCE_DIR}/app/test/fixtures/readyprobe.cpp)
    add_executable(readyprobe_window WIN32 ${readyprobe_src})
    target_compile_definitions(readyprobe_window PRIVATE READYPROBE_WINDOW)
    add_executable(readyprobe_busy WIN32 ${readyprobe_src})
    add_executable(readyprobe_console ${readyprobe_src})
    foreach(probe readyprobe_window readyprobe_busy readyprobe_console)
        set_target_properties(${probe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fixtures)
        target_link_libraries(${probe} PRIVATE user32)
    endforeach()
    set(check_system_test check_system_wintest${TALMOD_BITS})
    if(TARGET ${check_system_test})
        add_dependencies(${check_system_test} readyprobe_window readyprobe_busy readyprobe_console)
        # It changes the current directory and shows a window of its own.
        set_tests_properties(${check_system_test} PROPERTIES RESOURCE_LOCK desktop)
    endif()
endif()
