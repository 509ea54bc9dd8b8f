# The layers, app -> forms -> documents -> platform, hold because each target sees only
# the headers it exposes and those of the targets it links: a folder of the build's own
# per target and visibility holds links to just those headers, under their paths in the
# source tree, so that an include that runs up or across finds nothing.

# tamblor_expose(target PUBLIC|PRIVATE path...): each path, a header or a folder relative
# to the source tree, becomes includable by that path.
function(tamblor_expose target visibility)
    set(root ${CMAKE_BINARY_DIR}/layers/${target}/${visibility})
    foreach(path IN LISTS ARGN)
        get_filename_component(parent ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${visibility} ${root})
endfunction()

# Our own warnings, for our own targets; third-party code builds with its own flags.
add_library(tamblor_warnings INTERFACE)
target_compile_options(tamblor_warnings INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic $<$<BOOL:${TAMBLOR_WERROR}>:-Werror>>)

# Every target that a folder of ours defines gets them, so that none is left out.
function(tamblor_warn_in folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE tamblor_warnings)
        endif()
    endforeach()
    get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS folders)
        if(subfolder MATCHES "^${PROJECT_SOURCE_DIR}/")
            tamblor_warn_in(${subfolder})
        endif()
    endforeach()
endfunction()
