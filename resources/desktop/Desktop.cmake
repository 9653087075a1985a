# Desktop integration: the launcher (id org.kestrova.Kestrova, the same as
# QGuiApplication::desktopFileName and the MPRIS DesktopEntry), the package
# MIME type (application/x-kestrova-package, *.kvpkg), the icon at the sizes
# launchers ask for, the AppStream data software centres show, and the licences
# of the fonts compiled into the program.
# The PNG icons are rendered from resources/skin/icon.svg by scripts/make-icons.sh.
set(_desk ${CMAKE_CURRENT_LIST_DIR})
install(FILES ${_desk}/org.kestrova.Kestrova.desktop DESTINATION share/applications)
install(FILES ${_desk}/org.kestrova.Kestrova.xml DESTINATION share/mime/packages)
install(FILES ${_desk}/org.kestrova.Kestrova.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_desk}/../skin/icon.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME org.kestrova.Kestrova.svg)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${_desk}/icons/${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME org.kestrova.Kestrova.png)
endforeach()
install(FILES ${_desk}/../fonts/LICENSE-OFL.txt ${_desk}/../fonts/LICENSE-Apache.txt
        ${_desk}/copyright
        DESTINATION share/doc/kestrova)
