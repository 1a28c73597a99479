# Tests that use the desktop's one clipboard, the focus, message boxes or TALMOD.INI must not
# run beside other tests that do (a click on the grid takes the focus).
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ)
    foreach(name clipboard_wintest main_window_wintest string_grid_wintest application_wintest)
        if(TEST ${name}${TALMOD_BITS})
            set_tests_properties(${name}${TALMOD_BITS} PROPERTIES RESOURCE_LOCK desktop)
        endif()
    endforeach()
endif()
