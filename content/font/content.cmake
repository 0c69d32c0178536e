# The font picture pair, rendered with FreeType from a free font of a Debian package
# (fonts-ferrite-core, installed by scripts/deps.sh): a wide geometric face with a technical look.
find_file(ONDRISK_GLYPH_FONT FerriteCoreDX-Medium.otf
  PATHS /usr/share/fonts/opentype/ferrite-core REQUIRED NO_DEFAULT_PATH)
ondrisk_packagefiles(font_files neuropol.jpg neuropol_a.jpg)
ondrisk_generator(
  NAME gen_font
  SOURCES font/gen_font.cpp
  LIBS ondrisk_imageio PkgConfig::FREETYPE
  OUTPUTS ${font_files}
  ARGS ${ONDRISK_DATA_DIR}
  DEPENDS ${ONDRISK_GLYPH_FONT}
  COMMENT "Rendering the font pictures")
target_compile_definitions(gen_font PRIVATE ONDRISK_GLYPH_FONT="${ONDRISK_GLYPH_FONT}")
