# Adds every direct subfolder of the calling folder that has a CMakeLists.txt,
# in name order. Targets may link to ones defined in a later folder.
function(bw_add_subfolders)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(l ${lists})
        get_filename_component(dir ${l} DIRECTORY)
        if(NOT dir IN_LIST ARG_EXCLUDE)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()
