# The desktop entry, the icon in the hicolor theme and the AppStream description, so
# that menus, software centres and task bars show the program; and a .deb of it all.
set(desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
set(icon_dir ${PROJECT_SOURCE_DIR}/resources/icon)
install(FILES ${desktop_dir}/${desktop_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${desktop_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 128 256)
    install(FILES ${icon_dir}/tamblor-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tamblor.png)
endforeach()

include(${PROJECT_SOURCE_DIR}/cmake/debian_package.cmake)
