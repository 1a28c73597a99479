# The release archive: built twice and compared (scripts/release.sh --check), then tested as a
# user gets it. Registered in the 32-bit build, whose test programs drive both editions.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND BUILD_TESTING AND TALMOD_BITS EQUAL 32)
    set(release_dist ${CMAKE_BINARY_DIR}/release-dist)
    set(release_src ${CMAKE_SOURCE_DIR}/tests/release)
    if(NOT TALMOD_PRINTER_LOCK_FILE)
        set(TALMOD_PRINTER_LOCK_FILE /tmp/talmod-printer.lock)
    endif()

    add_test(NAME release_check
             COMMAND bash ${release_src}/release_check_test.sh ${CMAKE_SOURCE_DIR} ${release_dist})
    # Four editions' builds: a few minutes on a busy machine.
    set_tests_properties(release_check PROPERTIES FIXTURES_SETUP release_archive TIMEOUT 1200
                         ENVIRONMENT "TALMOD_JOBS=2" PROCESSORS 2)

    add_test(NAME release_archive
             COMMAND python3 ${release_src}/check_archive.py ${release_dist} ${CMAKE_SOURCE_DIR}
                     $<IF:$<TARGET_EXISTS:talmodc>,1,0>)
    set_tests_properties(release_archive PROPERTIES FIXTURES_REQUIRED release_archive)

    # The DLL a Downloads folder might hold beside TALMOD, and a program that loads DLLs the
    # unsafe way, to show the planted one is found.
    add_library(planted_dll SHARED ${release_src}/planted_dll.cpp)
    set_target_properties(planted_dll PROPERTIES PREFIX "" OUTPUT_NAME planted)
    target_link_options(planted_dll PRIVATE -Wl,--kill-at)
    add_executable(naive_loader ${release_src}/naive_loader.cpp)

    add_executable(release_e2e ${release_src}/release_e2e.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_common.cpp)
    target_link_libraries(release_e2e PRIVATE talmod_driver version GTest::gtest_main)
    add_dependencies(release_e2e e2e_fixtures planted_dll naive_loader)
    set(release_env "RELEASE_UNPACKED_DIR=${release_dist}/unpacked"
                    "RELEASE_CONSOLE=$<IF:$<TARGET_EXISTS:talmodc>,1,0>"
                    "PLANTED_DLL=$<TARGET_FILE:planted_dll>" "NAIVE_LOADER=$<TARGET_FILE:naive_loader>")

    add_test(NAME release_version_resources COMMAND release_e2e --gtest_filter=ReleaseVersionResources.*)
    set_tests_properties(release_version_resources PROPERTIES FIXTURES_REQUIRED release_archive
                         ENVIRONMENT "${release_env}")

    # Prints, so it holds the machine's printer lock as the other print tests do.
    add_test(NAME release_planted_dlls
             COMMAND flock ${TALMOD_PRINTER_LOCK_FILE} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:release_e2e>
                     --gtest_filter=Editions/PlantedDlls.*)
    # Wine takes its builtin DLLs unless told to look for native ones first, as Windows does.
    set_tests_properties(release_planted_dlls PROPERTIES FIXTURES_REQUIRED release_archive
                         ENVIRONMENT "${release_env};WINEDLLOVERRIDES=version=n,b\\;winspool.drv=n,b\\;comctl32=n,b"
                         RESOURCE_LOCK "desktop;printer" TIMEOUT 300)

    add_test(NAME release_fresh_prefix
             COMMAND bash ${release_src}/fresh_prefix_test.sh ${release_dist}
                     $<TARGET_FILE:release_e2e> ${E2E_FIXTURE_DIR})
    set_tests_properties(release_fresh_prefix PROPERTIES FIXTURES_REQUIRED release_archive
                         RESOURCE_LOCK desktop TIMEOUT 600)
endif()
