# Desktop integration: the launcher (id org.kestrova.Kestrova, the same as
# QGuiApplication::desktopFileName and the MPRIS DesktopEntry), the package
# MIME type (application/x-kestrova-package, *.kvpkg) and the icon.
set(_desk ${CMAKE_CURRENT_LIST_DIR})
install(FILES ${_desk}/org.kestrova.Kestrova.desktop DESTINATION share/applications)
install(FILES ${_desk}/org.kestrova.Kestrova.xml DESTINATION share/mime/packages)
install(FILES ${_desk}/../skin/icon.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME org.kestrova.Kestrova.svg)
