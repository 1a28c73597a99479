# The locale test once more under a German and an American user locale; Wine takes it from LANG.
# A process started under another LANG rewrites the prefix's locale values in the registry, and
# a program already running there (seen with the time format) then reads the new ones: keep
# these two apart from the tests that run the program itself.
if(TALMOD_WINDOWS AND BUILD_TESTING AND NOT TALMOD_FUZZ AND TARGET locale_wintest${TALMOD_BITS})
    # The plain run reads the same registry values under the suite's own LANG.
    set_tests_properties(locale_wintest${TALMOD_BITS} PROPERTIES RESOURCE_LOCK desktop)
    foreach(pair "de;de_DE.UTF-8" "en;en_US.UTF-8")
        list(GET pair 0 code)
        list(GET pair 1 lang)
        set(name locale_${code}_wintest${TALMOD_BITS})
        add_test(NAME ${name} COMMAND locale_wintest${TALMOD_BITS})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "LANG=${lang};LC_ALL=${lang};TALMOD_EXPECT_LOCALE=${code}"
                                                 RESOURCE_LOCK desktop)
    endforeach()
endif()
