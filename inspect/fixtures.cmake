# Fixture DLLs with hand-made version resources, and modhost.exe, a process that loads the DLLs
# it is given. They are built in the Windows builds only, into ${CMAKE_BINARY_DIR}/fixtures/.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ)
    enable_language(RC)
    set(TALMOD_FIXTURE_DIR ${CMAKE_BINARY_DIR}/fixtures)
    set(fixture_src ${CMAKE_SOURCE_DIR}/inspect/fixtures)

    # Filler values in front of the real ones push the resource over 32 KiB, and the values a
    # test reads beyond the first 64 KiB of the data GetFileVersionInfoA hands back.
    string(REPEAT "0123456789abcdef" 64 filler_text)
    set(VERDLL_BIG_FILLER "")
    foreach(i RANGE 1 24)
        string(APPEND VERDLL_BIG_FILLER "            VALUE \"Filler${i}\", \"${filler_text}\"\n")
    endforeach()
    configure_file(${fixture_src}/verdll_big.rc.in ${CMAKE_BINARY_DIR}/inspect_fixtures/verdll_big.rc @ONLY)

    set(fixture_rc_mismatch ${fixture_src}/verdll_mismatch.rc)
    set(fixture_rc_notrans ${fixture_src}/verdll_notrans.rc)
    set(fixture_rc_twotrans ${fixture_src}/verdll_twotrans.rc)
    set(fixture_rc_big ${CMAKE_BINARY_DIR}/inspect_fixtures/verdll_big.rc)
    set(fixture_rc_none "")

    set(TALMOD_FIXTURE_DLLS "")
    foreach(kind mismatch notrans twotrans none big)
        set(target verdll_${kind})
        add_library(${target} SHARED ${fixture_src}/verdll.c ${fixture_rc_${kind}})
        target_include_directories(${target} PRIVATE ${fixture_src})
        set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target}
                              RUNTIME_OUTPUT_DIRECTORY ${TALMOD_FIXTURE_DIR})
        list(APPEND TALMOD_FIXTURE_DLLS ${target})
    endforeach()

    add_executable(modhost ${fixture_src}/modhost.cpp)
    # A GUI-subsystem program, so that starting it through the shell opens no console.
    set_target_properties(modhost PROPERTIES WIN32_EXECUTABLE TRUE RUNTIME_OUTPUT_DIRECTORY ${TALMOD_FIXTURE_DIR})

    # One target that builds them all, for tests in other directories to depend on.
    add_custom_target(talmod_fixtures ALL DEPENDS modhost ${TALMOD_FIXTURE_DLLS})

    # The version lookup on the fixtures and a system DLL; it finds the DLLs in its working
    # directory.
    if(BUILD_TESTING)
        set(test version_lookup_wintest${TALMOD_BITS})
        talmod_add_test(${test} SOURCES ${fixture_src}/version_lookup_wintest.cpp)
        add_dependencies(${test} talmod_fixtures)
        set_tests_properties(${test} PROPERTIES WORKING_DIRECTORY ${TALMOD_FIXTURE_DIR})
    endif()
endif()
