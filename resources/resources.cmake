# The program's own resources, compiled in as a GResource: the setup dialog's GtkBuilder
# template and the logo that content/logo draws. Included from content/CMakeLists.txt, so the
# logo's generation rule is in the same scope.
set(ONDRISK_GRESOURCE_XML ${ONDRISK_GENERATED_DIR}/ondrisk.gresource.xml)
set(ONDRISK_GRESOURCE_C ${ONDRISK_GENERATED_DIR}/ondrisk_resources.c)
configure_file(${CMAKE_SOURCE_DIR}/resources/ondrisk.gresource.xml.in ${ONDRISK_GRESOURCE_XML} @ONLY)
add_custom_command(
  OUTPUT ${ONDRISK_GRESOURCE_C}
  COMMAND ${GLIB_COMPILE_RESOURCES} --target=${ONDRISK_GRESOURCE_C} --generate-source
          --c-name ondrisk_resources --manual-register
          --sourcedir=${CMAKE_SOURCE_DIR}/resources --sourcedir=${ONDRISK_CONTENT_DIR}
          ${ONDRISK_GRESOURCE_XML}
  DEPENDS ${ONDRISK_GRESOURCE_XML} ${CMAKE_SOURCE_DIR}/resources/setup.ui ${ONDRISK_LOGO_PNG}
  COMMENT "Compiling the dialog resources"
  VERBATIM)
target_sources(ondrisk_content PRIVATE ${ONDRISK_GRESOURCE_C})
