# talmod.exe (talmod64.exe in the 64-bit build), a GUI program with its own version resource,
# icon and manifest.
if(TALMOD_WINDOWS AND NOT TALMOD_FUZZ)
    add_executable(talmod WIN32
        ${CMAKE_SOURCE_DIR}/app/exe/talmod_main_win.cpp
        ${CMAKE_SOURCE_DIR}/app/exe/talmod.rc)
    if(TALMOD_BITS EQUAL 64)
        set_target_properties(talmod PROPERTIES OUTPUT_NAME talmod64)
        target_compile_definitions(talmod PRIVATE TALMOD_64BIT)
    else()
        set_target_properties(talmod PROPERTIES OUTPUT_NAME talmod)
    endif()
    set_target_properties(talmod PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    # windres finds the icon and the manifest through the include path; a change to either
    # rebuilds the resources.
    target_include_directories(talmod PRIVATE ${CMAKE_SOURCE_DIR}/app/exe)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/app/exe/talmod.rc PROPERTIES OBJECT_DEPENDS
        "${CMAKE_SOURCE_DIR}/app/exe/talmod.ico;${CMAKE_SOURCE_DIR}/app/exe/talmod.manifest;${CMAKE_SOURCE_DIR}/ui/app_icon.h")
    talmod_link_all(talmod)
endif()
