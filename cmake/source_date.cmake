# The date every built file carries instead of the time of the build or of the checkout:
# SOURCE_DATE_EPOCH as the environment gives it (a packager's), or else the last commit's,
# so that two builds of one commit give the same bytes. rcc stamps each resource with it,
# cpack every member of the package.
set(TAMBLOR_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(TAMBLOR_SOURCE_DATE_EPOCH STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE TAMBLOR_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
        # A new commit or checkout dates the build anew.
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(EXISTS "${head_log}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_log})
        endif()
    endif()
endif()
if(NOT TAMBLOR_SOURCE_DATE_EPOCH STREQUAL "")
    # The generators' own commands (rcc's above all) read it from their environment.
    set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
        "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TAMBLOR_SOURCE_DATE_EPOCH}")
endif()
