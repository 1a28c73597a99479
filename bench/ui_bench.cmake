# The grid's and the start-up's benchmarks: built in the Windows builds that hold the window
# code, run by bench/run.sh, not tests.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ AND TARGET talmod_ui_win AND TARGET talmod_app)
    add_executable(grid_bench ${CMAKE_SOURCE_DIR}/bench/grid_bench.cpp)
    talmod_link_all(grid_bench)

    add_executable(startup_floor WIN32 ${CMAKE_SOURCE_DIR}/bench/startup_floor.cpp)
    target_link_libraries(startup_floor PRIVATE talmod_win_libs)
    add_executable(startup_bench ${CMAKE_SOURCE_DIR}/bench/startup_bench.cpp)
    target_link_libraries(startup_bench PRIVATE user32 gdi32 kernel32)
endif()
