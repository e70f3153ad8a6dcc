# The program's translations: translations/*.ts, kept by lupdate from the texts of the code
# (scripts/update-translations.sh, also the target update_translations), compiled here by
# lrelease into the platform library's resources, where platform/texts.cpp finds them.
find_program(MURALO_LRELEASE lrelease
             HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin NO_DEFAULT_PATH)
if(NOT MURALO_LRELEASE)
  message(FATAL_ERROR "lrelease of Qt 6 not found (Debian: qt6-l10n-tools)")
endif()

file(GLOB MURALO_TS_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/translations/*.ts")
set(MURALO_QM_DIR "${CMAKE_BINARY_DIR}/translations")
file(MAKE_DIRECTORY "${MURALO_QM_DIR}")
set(MURALO_QM_FILES)
foreach(ts IN LISTS MURALO_TS_FILES)
  get_filename_component(name "${ts}" NAME_WE)
  set(qm "${MURALO_QM_DIR}/${name}.qm")
  add_custom_command(OUTPUT "${qm}" COMMAND "${MURALO_LRELEASE}" -silent "${ts}" -qm "${qm}"
                     DEPENDS "${ts}" VERBATIM)
  list(APPEND MURALO_QM_FILES "${qm}")
endforeach()
qt_add_resources(muralo_platform muralo_translations PREFIX /translations
                 BASE "${MURALO_QM_DIR}" FILES ${MURALO_QM_FILES})

add_custom_target(update_translations
                  COMMAND "${CMAKE_SOURCE_DIR}/scripts/update-translations.sh" VERBATIM)
