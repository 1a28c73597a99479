# The grid's and the start-up's benchmarks: built in the Windows builds that hold the window
# code, run by bench/run.sh, not tests.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND TARGET talmod_ui_win AND TARGET talmod_app)
    add_executable(grid_bench ${CMAKE_SOURCE_DIR}/bench/grid_bench.cpp)
    talmod_link_all(grid_bench)

    add_executable(startup_floor WIN32 ${CMAKE_SOURCE_DIR}/bench/startup_floor.cpp)
    target_link_libraries(startup_floor PRIVATE talmod_win_libs)
    # The same floor with talmod.exe's manifest, so that it binds the common controls 6 as
    # talmod.exe does; startup_bench finds it beside startup_floor.exe.
    set(floor_rc ${CMAKE_BINARY_DIR}/startup_floor_cc6.rc)
    file(WRITE ${floor_rc}.in
         "#include <windows.h>\nCREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${CMAKE_SOURCE_DIR}/app/exe/talmod.manifest\"\n")
    configure_file(${floor_rc}.in ${floor_rc} COPYONLY)
    add_executable(startup_floor_cc6 WIN32 ${CMAKE_SOURCE_DIR}/bench/startup_floor.cpp ${floor_rc})
    target_link_libraries(startup_floor_cc6 PRIVATE talmod_win_libs)
    add_executable(startup_bench ${CMAKE_SOURCE_DIR}/bench/startup_bench.cpp)
    target_link_libraries(startup_bench PRIVATE user32 gdi32 kernel32)
    target_include_directories(startup_bench PRIVATE ${CMAKE_SOURCE_DIR})
    # Whoever builds the bench gets both floors.
    add_dependencies(startup_bench startup_floor startup_floor_cc6)
endif()
