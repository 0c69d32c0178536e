# The setup dialog's logo, 320 x 100, 24 bits, drawn with FreeType over a procedural sky, and the
# dialog's resources compiled in as a GResource: the GtkBuilder template resources/setup.ui and
# this logo.
find_file(ONDRISK_LOGO_FONT FreeSansBold.ttf PATHS /usr/share/fonts/truetype/freefont REQUIRED NO_DEFAULT_PATH)
set(logo_png ${ONDRISK_CONTENT_DIR}/logo.png)
ondrisk_generator(
  NAME gen_logo
  SOURCES logo/gen_logo.cpp
  LIBS ondrisk_imageio PkgConfig::FREETYPE
  OUTPUTS ${logo_png}
  ARGS ${ONDRISK_LOGO_FONT} ${logo_png}
  COMMENT "Drawing the dialog logo")

set(gresource_xml ${ONDRISK_GENERATED_DIR}/ondrisk.gresource.xml)
set(gresource_c ${ONDRISK_GENERATED_DIR}/ondrisk_resources.c)
configure_file(${CMAKE_SOURCE_DIR}/resources/ondrisk.gresource.xml.in ${gresource_xml} @ONLY)
add_custom_command(
  OUTPUT ${gresource_c}
  COMMAND ${GLIB_COMPILE_RESOURCES} --target=${gresource_c} --generate-source
          --c-name ondrisk_resources --manual-register
          --sourcedir=${CMAKE_SOURCE_DIR}/resources --sourcedir=${ONDRISK_CONTENT_DIR}
          ${gresource_xml}
  DEPENDS ${gresource_xml} ${CMAKE_SOURCE_DIR}/resources/setup.ui ${logo_png}
  COMMENT "Compiling the dialog resources"
  VERBATIM)
target_sources(ondrisk_content PRIVATE ${gresource_c})

# The program's icon for desktops, from the logo's scene, at the sizes of the hicolor theme:
# content/icons/<size>x<size>/ondrisk.png, installed under share/icons/hicolor.
set(ONDRISK_ICON_SIZES 16 22 24 32 48 64 128 256 CACHE INTERNAL "")
set(ONDRISK_ICON_DIR ${ONDRISK_CONTENT_DIR}/icons CACHE INTERNAL "")
set(icon_files "")
foreach(size ${ONDRISK_ICON_SIZES})
  list(APPEND icon_files ${ONDRISK_ICON_DIR}/${size}x${size}/ondrisk.png)
endforeach()
ondrisk_generator(
  NAME gen_icon
  SOURCES logo/gen_icon.cpp
  LIBS ondrisk_imageio
  OUTPUTS ${icon_files}
  ARGS ${ONDRISK_ICON_DIR} ${ONDRISK_ICON_SIZES}
  COMMENT "Drawing the icons")
