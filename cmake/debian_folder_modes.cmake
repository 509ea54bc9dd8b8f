# Run by cpack on the staged files before it packs them: every folder given mode 0755, as
# Debian's packages have them; cpack makes the folders above the installed files under
# the builder's umask and packs the modes they got.
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
foreach(entry IN ITEMS ${CPACK_TEMPORARY_INSTALL_DIRECTORY} LISTS entries)
    if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
        file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
