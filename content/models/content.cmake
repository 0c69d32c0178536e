# The compiled-in models (rounded cube, split rounded cube, long model) as generated source, and
# pictures of them in build/content/models/ to look at.
set(models_source ${ONDRISK_GENERATED_DIR}/models_data.cpp)
set(models_pictures
  ${ONDRISK_CONTENT_DIR}/models/roundcube.png
  ${ONDRISK_CONTENT_DIR}/models/roundcube_split.png
  ${ONDRISK_CONTENT_DIR}/models/longmodel.png)
ondrisk_generator(
  NAME gen_models
  SOURCES models/gen_models.cpp models/shapes.cpp models/preview.cpp
  LIBS ondrisk_imageio
  OUTPUTS ${models_source} ${models_pictures}
  ARGS ${models_source} ${ONDRISK_CONTENT_DIR}/models
  COMMENT "Generating the models")
target_sources(ondrisk_content PRIVATE ${models_source})
