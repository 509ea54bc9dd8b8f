# Run by cpack on the staged files before it packs them: the programs stripped as
# Debian's dh_strip does, of their symbols and of the compiler's notes, which cmake's
# own stripping leaves in.
find_program(STRIP strip REQUIRED)
file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*)
execute_process(
    COMMAND ${STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded ${programs}
    COMMAND_ERROR_IS_FATAL ANY)
