# The date every built file carries instead of the time of the build or of the checkout:
# SOURCE_DATE_EPOCH as the environment gives it (a packager's), or else that of the
# changelog's latest entry, as Debian's tools take it, so that two builds of one source
# give the same bytes, from a clone or from a release tarball with no history. rcc
# stamps each resource with it, cpack every member of the package.
set(TAMBLOR_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(TAMBLOR_SOURCE_DATE_EPOCH STREQUAL "")
    set(changelog ${PROJECT_SOURCE_DIR}/resources/debian/changelog)
    find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} --file ${changelog} --show-field Timestamp
        OUTPUT_VARIABLE TAMBLOR_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
endif()
# The generators' own commands (rcc's above all) read it from their environment.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
    "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TAMBLOR_SOURCE_DATE_EPOCH}")
