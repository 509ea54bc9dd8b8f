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
    tamblor_targets_in(${folder} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE tamblor_warnings)
        endif()
    endforeach()
endfunction()

# tamblor_targets_in(folder variable): the targets that the folder and the folders of ours
# below it define.
function(tamblor_targets_in folder variable)
    get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS folders)
        if(subfolder MATCHES "^${PROJECT_SOURCE_DIR}/")
            tamblor_targets_in(${subfolder} below)
            list(APPEND found ${below})
        endif()
    endforeach()
    set(${variable} ${found} PARENT_SCOPE)
endfunction()

# What the compiler really read is held against the same rule (tests/layers): a header
# reached by a relative path, or through a folder the compiler searches by itself, finds
# a file that no folder of links offers. Each target of ours is listed with the folders
# it searches; a layer may also name headers it must not reach at all, by pattern.
set(TAMBLOR_TOOLKIT_HEADERS "/qt6/")
set(TAMBLOR_WINDOWS_HEADERS "(^|/)[Ww]indows\\.h$")
set(TAMBLOR_TEST_HEADERS "^tests/")

# tamblor_forbid_headers(target pattern...): a header whose real path matches one of the
# patterns (regular expressions over the path from the source tree's root, or the whole
# path of a header outside it) fails the check wherever it came from.
function(tamblor_forbid_headers target)
    set_property(TARGET ${target} APPEND PROPERTY TAMBLOR_FORBIDDEN_HEADERS ${ARGN})
endfunction()

# tamblor_write_layer_rules(file folder...): one line per target the folders define:
# its name, the folders it searches and the patterns it may not reach, tab-separated.
function(tamblor_write_layer_rules file)
    set(lines "")
    foreach(folder IN LISTS ARGN)
        tamblor_targets_in(${PROJECT_SOURCE_DIR}/${folder} targets)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
                string(APPEND lines "${target}\t$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,|>\t$<JOIN:$<TARGET_PROPERTY:${target},TAMBLOR_FORBIDDEN_HEADERS>,|>\n")
            endif()
        endforeach()
    endforeach()
    file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()
