# The clipboard test uses the desktop's one clipboard: it must not run beside other tests that do.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ AND TEST clipboard_wintest${TALMOD_BITS})
    set_tests_properties(clipboard_wintest${TALMOD_BITS} PROPERTIES RESOURCE_LOCK desktop)
endif()
