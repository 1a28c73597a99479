# talmodc.exe (talmodc64.exe in the 64-bit build), the console edition: the same check pipeline
# as talmod.exe, in a console program.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ)
    enable_language(RC)
    add_executable(talmodc
        ${CMAKE_SOURCE_DIR}/console/exe/talmodc_main_win.cpp
        ${CMAKE_SOURCE_DIR}/console/exe/talmodc.rc)
    if(TALMOD_BITS EQUAL 64)
        set_target_properties(talmodc PROPERTIES OUTPUT_NAME talmodc64)
        target_compile_definitions(talmodc PRIVATE TALMOD_64BIT)
    else()
        set_target_properties(talmodc PROPERTIES OUTPUT_NAME talmodc)
    endif()
    set_target_properties(talmodc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_include_directories(talmodc PRIVATE ${CMAKE_SOURCE_DIR})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/console/exe/talmodc.rc PROPERTIES OBJECT_DEPENDS
        "${CMAKE_SOURCE_DIR}/base/version.h")
    talmod_link_all(talmodc)
endif()
