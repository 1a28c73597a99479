# The end-to-end driver: a library that starts talmod.exe under Wine and works it from
# outside, for every directory's end-to-end tests, and run_demo.exe, which shows a check.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ)
    set(E2E_FIXTURE_DIR ${CMAKE_BINARY_DIR}/e2e_fixtures)

    if(TARGET talmod)
        set(e2e_talmod_exe $<TARGET_FILE:talmod>)
    elseif(TALMOD_BITS EQUAL 64)
        set(e2e_talmod_exe ${CMAKE_BINARY_DIR}/talmod64.exe)
    else()
        set(e2e_talmod_exe ${CMAKE_BINARY_DIR}/talmod.exe)
    endif()

    add_library(talmod_driver STATIC ${CMAKE_SOURCE_DIR}/tests/driver/driver_win.cpp)
    target_include_directories(talmod_driver PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_definitions(talmod_driver PRIVATE "TALMOD_EXE=\"${e2e_talmod_exe}\""
                               "E2E_FIXTURE_DIR=\"${E2E_FIXTURE_DIR}\"")
    target_link_libraries(talmod_driver PUBLIC version user32 kernel32)
    if(TARGET talmod)
        # Whoever links the driver drives the program, so it must be built first.
        add_dependencies(talmod_driver talmod)
    endif()

    add_executable(run_demo ${CMAKE_SOURCE_DIR}/tests/driver/run_demo.cpp)
    target_link_libraries(run_demo PRIVATE talmod_driver)
    set_target_properties(run_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
