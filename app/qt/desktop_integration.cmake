# The desktop entry, the icon in the hicolor theme and the AppStream description, so
# that menus, software centres and task bars show the program; and a .deb of it all.
set(desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
set(icon_dir ${PROJECT_SOURCE_DIR}/resources/icon)
install(FILES ${desktop_dir}/ru.tamblor.Tamblor.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/ru.tamblor.Tamblor.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 128 256)
    install(FILES ${icon_dir}/tamblor-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tamblor.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamblor)
set(CPACK_PACKAGE_VENDOR Tamblor)
set(CPACK_PACKAGE_CONTACT "Tamblor <tamblor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Documents of the IFRS handbook")
set(CPACK_PACKAGE_DESCRIPTION "Carries the handbook's documents and opens a fresh copy of \
each in the desktop's word processor or spreadsheet.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-open opens the documents; the font stands in for the window's Windows font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer | abiword, libreoffice-calc | gnumeric")
include(CPack)
