# The font picture pair, rendered with FreeType from a free font of a Debian package
# (fonts-ferrite-core, installed by scripts/deps.sh): a wide geometric face with a technical look.
find_file(ONDRISK_GLYPH_FONT FerriteCoreDX-Medium.otf
  PATHS /usr/share/fonts/opentype/ferrite-core REQUIRED NO_DEFAULT_PATH)
set(ONDRISK_FONT_FILES ${ONDRISK_DATA_DIR}/neuropol.jpg ${ONDRISK_DATA_DIR}/neuropol_a.jpg)
ondrisk_generator(
  NAME gen_font
  SOURCES font/gen_font.cpp
  LIBS ondrisk_imageio PkgConfig::FREETYPE
  OUTPUTS ${ONDRISK_FONT_FILES}
  ARGS ${ONDRISK_DATA_DIR}
  DEPENDS ${ONDRISK_GLYPH_FONT}
  COMMENT "Rendering the font pictures")
target_compile_definitions(gen_font PRIVATE ONDRISK_GLYPH_FONT="${ONDRISK_GLYPH_FONT}")
list(APPEND ONDRISK_DATA_FILES ${ONDRISK_FONT_FILES})

# The contact sheet of all 27 pictures, with lines set in the font, for people to look at.
find_file(ONDRISK_LABEL_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH)
ondrisk_generator(
  NAME contact_sheet
  SOURCES images/contact_sheet.cpp
  LIBS ondrisk_imageio PkgConfig::FREETYPE
  OUTPUTS ${ONDRISK_CONTENT_DIR}/contact-sheet.png
  ARGS ${ONDRISK_DATA_DIR} ${ONDRISK_LABEL_FONT} ${ONDRISK_CONTENT_DIR}/contact-sheet.png
  DEPENDS ${ONDRISK_IMAGE_FILES} ${ONDRISK_FONT_FILES}
  COMMENT "Drawing the contact sheet of the pictures")
list(APPEND ONDRISK_CONTENT_FILES ${ONDRISK_CONTENT_DIR}/contact-sheet.png)
