# The package's 25 pictures (everything but the font pair), drawn by our own procedural code and
# written as baseline three-component JPEGs into data/.
set(ONDRISK_IMAGE_NAMES
  blackenvi blueenvi5 cloudshadows cloudsprite envi flare flare1 flare2 frame frame2 grid ground
  ground2 horizon2 invenvi noise raidat redenvi sky2b sky3 sky4 skyclouds3 space sun sunsetenvi)
set(ONDRISK_IMAGE_FILES "")
foreach(name ${ONDRISK_IMAGE_NAMES})
  list(APPEND ONDRISK_IMAGE_FILES ${ONDRISK_DATA_DIR}/${name}.jpg)
endforeach()

ondrisk_generator(
  NAME gen_images
  SOURCES images/gen_images.cpp images/procedural.cpp images/skies.cpp images/envmaps.cpp
          images/grounds.cpp images/sprites.cpp images/overlays.cpp
  LIBS ondrisk_imageio Threads::Threads
  OUTPUTS ${ONDRISK_IMAGE_FILES}
  ARGS ${ONDRISK_DATA_DIR}
  COMMENT "Drawing the package's images")
list(APPEND ONDRISK_DATA_FILES ${ONDRISK_IMAGE_FILES})
