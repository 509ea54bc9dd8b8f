# The .deb of what the Linux build installs, as Debian's own packages are: its copyright,
# its changelog and a manual page in the places and forms Debian's policy names, the
# program stripped, and every member dated by the source, not by the build.
set(debian_dir ${PROJECT_SOURCE_DIR}/resources/debian)
set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tamblor)

# gzip -n leaves out the name and the time of the file it packs.
find_program(GZIP gzip REQUIRED)
function(tamblor_gzip source output)
    execute_process(COMMAND ${GZIP} -9n --stdout ${source} OUTPUT_FILE ${output}
        COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
configure_file(${debian_dir}/tamblor.1.in tamblor.1 @ONLY)
tamblor_gzip(${CMAKE_CURRENT_BINARY_DIR}/tamblor.1 ${CMAKE_CURRENT_BINARY_DIR}/tamblor.1.gz)
tamblor_gzip(${debian_dir}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${debian_dir}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${package_doc_dir})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tamblor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamblor)
set(CPACK_PACKAGE_VENDOR Tamblor)
# The project's own packaging address, on the domain its desktop identity names.
set(CPACK_PACKAGE_CONTACT "Tamblor <packages@tamblor.ru>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Documents of the IFRS handbook")
# Debian shows the description as it stands: lines of 79 characters at most.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "The companion program of a printed handbook on international financial"
    "reporting for small and medium-sized businesses. It carries the handbook's 18"
    "documents: sample accounting policies, blank financial statements, a glossary,"
    "summaries of the standards and working papers for transforming a balance"
    "sheet. A click on a document's button writes a fresh copy of it into"
    "~/Tamblor and opens it in the desktop's word processor or spreadsheet.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-open opens the documents; the font stands in for the window's Windows font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, fonts-liberation")
# Qt's plugin for a Wayland session, recommended as Debian's Qt programs do: without it
# and without XWayland the program cannot show its window.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, libreoffice-writer | abiword, libreoffice-calc | gnumeric")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_strip.cmake
    ${PROJECT_SOURCE_DIR}/cmake/debian_folder_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_member_modes.cmake)
# cpack dates the package's members by SOURCE_DATE_EPOCH in its own environment.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/package_date.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE}
    CONTENT "set(ENV{SOURCE_DATE_EPOCH} ${TAMBLOR_SOURCE_DATE_EPOCH})\n")
include(CPack)
