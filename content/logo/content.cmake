# The setup dialog's logo: 320 x 100, 24 bits, drawn with FreeType over a procedural sky.
find_file(ONDRISK_LOGO_FONT FreeSansBold.ttf PATHS /usr/share/fonts/truetype/freefont REQUIRED NO_DEFAULT_PATH)
ondrisk_generator(
  NAME gen_logo
  SOURCES logo/gen_logo.cpp
  LIBS ondrisk_imageio PkgConfig::FREETYPE
  OUTPUTS ${ONDRISK_CONTENT_DIR}/logo.png
  ARGS ${ONDRISK_LOGO_FONT} ${ONDRISK_CONTENT_DIR}/logo.png
  COMMENT "Drawing the dialog logo")
set(ONDRISK_LOGO_PNG ${ONDRISK_CONTENT_DIR}/logo.png)
