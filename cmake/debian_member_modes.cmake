# Run by cpack on each package it made: the archive's members (debian-binary and the two
# tar files) given mode 100644 in their headers, as dpkg-deb gives them; cpack writes
# the modes its files had under the builder's umask.
set(mode_field ${CPACK_TOPLEVEL_DIRECTORY}/member_mode)
file(WRITE ${mode_field} "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE ${package} package_size)
    # After the archive's magic, each member is a 60-byte header (its mode at 40, its
    # size at 48) and its bytes, padded to an even length.
    find_program(DD dd REQUIRED)
    set(header_at 8)
    while(header_at LESS package_size)
        file(READ ${package} header OFFSET ${header_at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        math(EXPR mode_at "${header_at} + 40")
        execute_process(COMMAND ${DD} of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
            INPUT_FILE ${mode_field} COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR header_at "${header_at} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
