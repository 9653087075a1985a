# The Debian package (scripts/package.sh): kestrova_<version>_amd64.deb from the
# install rules. The libraries the program links come from dpkg-shlibdeps; what
# Qt loads at run time by name is listed here, since no linker sees it:
#   libqt5sql5-sqlite           the SQLite driver of QtSql (the database)
#   qt5-image-formats-plugins   WebP images (course pictures, lesson images)
#   libqt5multimedia5-plugins   the PulseAudio audio output of QtMultimedia
#   libqt5svg5                  the SVG icon engine and image plug-in
# (JPEG and PNG come with libqt5gui5, which the program links.)
# The fonts are compiled into the program, so none is needed from the system.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "Kestrova developers")
set(CPACK_PACKAGE_CONTACT "Kestrova developers <support@kestrova.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for online video courses")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Kestrova keeps a library of video courses, plays their videos and audio while\n\
 they stream into the course folder (with pitch-preserving speed, gain and\n\
 resume), shows text lessons, runs timed exams that gate later lessons and\n\
 downloads media ahead of time in a nightly window.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kestrova)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)          # kestrova_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://app.kestrova.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt5sql5-sqlite, qt5-image-formats-plugins, libqt5multimedia5-plugins, libqt5svg5")
# Open the package chooser's files from the file manager; the OpenGL renderer
# needs a driver, the CPU renderer does not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libgl1-mesa-dri")
include(CPack)
