# Where MURALO's files go when it is installed, and the Debian package made of them.
# Included at the end of the top-level CMakeLists.txt, once every target is known.

set(MURALO_APP_ID io.github.muralo.Muralo)
# tools/ draws the sample wallpapers and the theme icons into this directory at build time.
set(MURALO_GENERATED_DIR ${CMAKE_BINARY_DIR}/samples)
set(MURALO_AUTOSTART_ENTRY ${CMAKE_SOURCE_DIR}/data/muralo-restore.desktop)

install(TARGETS muralo muralo-restore RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES data/muralo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo and the manual pages carry the release's version and date from the project.
set(MURALO_CONFIGURED_DIR ${CMAKE_BINARY_DIR}/configured)
configure_file(${CMAKE_SOURCE_DIR}/data/${MURALO_APP_ID}.metainfo.xml.in
               ${MURALO_CONFIGURED_DIR}/${MURALO_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/muralo.1.in ${MURALO_CONFIGURED_DIR}/muralo.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/muralo-restore.8.in ${MURALO_CONFIGURED_DIR}/muralo-restore.8
               @ONLY)
install(FILES ${MURALO_CONFIGURED_DIR}/${MURALO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The program looks for its samples in share/muralo/samples beside its own bin/. Only the
# wallpapers go there: the window icon's bitmap below icons/ is not a sample.
install(DIRECTORY ${MURALO_GENERATED_DIR}/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/muralo/samples
        FILES_MATCHING PATTERN "*.BMP" PATTERN "*.PNG" PATTERN "*.JPG" PATTERN "*.SVG"
                       PATTERN "icons" EXCLUDE)
install(DIRECTORY ${MURALO_GENERATED_DIR}/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN "*.png")

# Debian's documents: the machine-readable copyright as it stands, the changelog and the manual
# pages compressed as Debian has them (gzip -9, no name or time stamp, so builds are repeatable).
set(MURALO_COMPRESSED_DIR ${CMAKE_BINARY_DIR}/compressed)
function(muralo_compressed source name)
  set(copy ${MURALO_COMPRESSED_DIR}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MURALO_COMPRESSED_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY MURALO_COMPRESSED_FILES ${copy}.gz)
endfunction()
muralo_compressed(${CMAKE_SOURCE_DIR}/debian/changelog changelog.Debian)
muralo_compressed(${MURALO_CONFIGURED_DIR}/muralo.1 muralo.1)
muralo_compressed(${MURALO_CONFIGURED_DIR}/muralo-restore.8 muralo-restore.8)
get_property(MURALO_COMPRESSED_FILES GLOBAL PROPERTY MURALO_COMPRESSED_FILES)
add_custom_target(muralo_compressed_docs ALL DEPENDS ${MURALO_COMPRESSED_FILES})

install(FILES debian/copyright ${MURALO_COMPRESSED_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES debian/muralo.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME muralo)
install(FILES ${MURALO_COMPRESSED_DIR}/muralo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MURALO_COMPRESSED_DIR}/muralo-restore.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)

# The autostart entry goes to the system's XDG configuration directory: /etc for a /usr prefix,
# as GNUInstallDirs has it. CPack stages the package under a prefix of its own (/usr) whatever
# the build was configured with, so a relative configuration directory is placed when the files
# are installed, not when the build is configured.
if(IS_ABSOLUTE "${CMAKE_INSTALL_SYSCONFDIR}")
  set(MURALO_PACKAGE_CONFIG_DIR ${CMAKE_INSTALL_SYSCONFDIR})
else()
  set(MURALO_PACKAGE_CONFIG_DIR /etc)
endif()

function(muralo_install_autostart_entry)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_SYSCONFDIR}")
    install(FILES ${MURALO_AUTOSTART_ENTRY} DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart)
    return()
  endif()
  install(CODE "
    string(REGEX REPLACE \"/+$\" \"\" muraloPrefix \"\${CMAKE_INSTALL_PREFIX}\")
    if(muraloPrefix STREQUAL \"\" OR muraloPrefix STREQUAL \"/usr\")
      set(muraloConfigDir \"/etc\")
    else()
      set(muraloConfigDir \"\${muraloPrefix}/${CMAKE_INSTALL_SYSCONFDIR}\")
    endif()
    file(INSTALL DESTINATION \"\${muraloConfigDir}/xdg/autostart\" TYPE FILE
         FILES \"${MURALO_AUTOSTART_ENTRY}\")
  ")
endfunction()

muralo_install_autostart_entry()
# A conffile: dpkg keeps the administrator's edits over an upgrade, and only --purge removes it.
set(MURALO_CONFFILES ${CMAKE_BINARY_DIR}/debian/conffiles)
file(WRITE ${MURALO_CONFFILES} "${MURALO_PACKAGE_CONFIG_DIR}/xdg/autostart/muralo-restore.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${MURALO_CONFFILES})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME muralo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The first Debian revision of the upstream version: the package is not a native one, so its
# changelog is changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Debian's changelog is a record of the releases and is written by hand; its latest entry must
# be the package's revision of this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog MURALO_CHANGELOG_TOP LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog)
if(NOT MURALO_CHANGELOG_TOP MATCHES "^muralo \\(${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}\\) ")
  message(FATAL_ERROR "debian/changelog starts with \"${MURALO_CHANGELOG_TOP}\", not with "
                      "an entry for muralo ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
endif()
set(CPACK_PACKAGE_VENDOR "MURALO developers")
set(CPACK_PACKAGE_CONTACT "MURALO developers <muralo@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "choose the desktop wallpaper by looking at the pictures")
# Debian's policy wants the long description in lines of fewer than 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "MURALO shows the pictures of one directory (bitmaps, JPEG, PNG, WebP, JPEG XL,"
       "AVIF, SVG, GIF, TIFF) as a paged grid of thumbnails, with"
       "their file names and numbers; a click on a thumbnail makes that picture the"
       "desktop wallpaper at once. It can record the choice so that it comes back after"
       "the next login, and runs a full-screen slide show of the directory."
       "All its texts are in Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the programs link, among them libqt6gui6, which carries Qt's
# X11 and offscreen platform plugins, and the picture libraries (libturbojpeg0, libspng0,
# libwebp7, libgif7, liblcms2-2). The font is found through fontconfig at run time, TIFF through
# Qt's image plugins, which Qt loads by itself (and with them libtiff and its libdeflate), Qt loads
# its Wayland plugin only in a session without X, and the JPEG XL, AVIF, HEIF and SVG libraries are
# opened by the program at their first file (libjxl0.7, libavif15, libheif1, librsvg2-2, found
# from the libraries built against): all of them are named here, since dpkg-shlibdeps cannot see
# them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
muralo_opened_library_packages(MURALO_OPENED_PACKAGES)
# Qt falls back on other installed faces for the characters of file names that IPAGothic lacks:
# the colour emoji, Noto's core set (Thai, Devanagari, Hebrew and the other scripts outside East
# Asia) and its CJK set (Hangul, and the Chinese characters outside the Japanese sets).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, fonts-noto-color-emoji, fonts-noto-core, fonts-noto-cjk, qt6-wayland, qt6-image-formats-plugins")
if(MURALO_OPENED_PACKAGES)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${MURALO_OPENED_PACKAGES}")
endif()
# Qt's X11 plugin opens libXcursor when it is there, for the cursor theme's busy pointer; without
# it the X server's own cursors are used. Qt's own translations give its widgets' few texts (a
# scroll bar's menu) in the program's language; without them those stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, qt6-translations-l10n")
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/_CPack_Packages/")
include(CPack)
