# The package's 25 pictures (everything but the font pair), drawn by our own procedural code and
# written as baseline three-component JPEGs into data/, and the contact sheet of all the package's
# pictures for people to look at. The names are given here once: gen_images makes exactly these
# (an unknown name fails it), and each must be in the package.
set(image_names
  blackenvi blueenvi5 cloudshadows cloudsprite envi flare flare1 flare2 frame frame2 grid ground
  ground2 horizon2 invenvi noise raidat redenvi sky2b sky3 sky4 skyclouds3 space sun sunsetenvi)
list(TRANSFORM image_names APPEND .jpg OUTPUT_VARIABLE image_jpegs)
ondrisk_packagefiles(image_files ${image_jpegs})

ondrisk_generator(
  NAME gen_images
  SOURCES images/gen_images.cpp images/procedural.cpp images/skies.cpp images/envmaps.cpp
          images/grounds.cpp images/sprites.cpp images/overlays.cpp
  LIBS ondrisk_imageio Threads::Threads
  OUTPUTS ${image_files}
  ARGS ${ONDRISK_DATA_DIR} ${image_names}
  COMMENT "Drawing the package's images")

# The contact sheet: every picture of the package (these and the font pair), in the package's
# order, with lines set in the font.
set(sheet_names "")
set(sheet_files "")
foreach(name ${ONDRISK_PACKAGE_NAMES})
  if(name MATCHES "^(.+)\\.jpg$")
    list(APPEND sheet_names ${CMAKE_MATCH_1})
    list(APPEND sheet_files ${ONDRISK_DATA_DIR}/${name})
  endif()
endforeach()
find_file(ONDRISK_LABEL_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH)
ondrisk_generator(
  NAME contact_sheet
  SOURCES images/contact_sheet.cpp
  LIBS ondrisk_imageio PkgConfig::FREETYPE
  OUTPUTS ${ONDRISK_CONTENT_DIR}/contact-sheet.png
  ARGS ${ONDRISK_DATA_DIR} ${ONDRISK_LABEL_FONT} ${ONDRISK_CONTENT_DIR}/contact-sheet.png
       ${sheet_names}
  DEPENDS ${sheet_files}
  COMMENT "Drawing the contact sheet of the pictures")
