# The soundtrack and the recorded level tables: gen_music synthesises the track from the
# compiled-in score, encodes data/tune.ogg, measures the three level tables from the same audio
# (raw copies in content/levels/), writes the source that compiles them in, and draws a
# spectrogram and the tables as pictures for inspection.
set(ONDRISK_LEVELS_DIR ${ONDRISK_CONTENT_DIR}/levels)
set(ONDRISK_TUNE ${ONDRISK_DATA_DIR}/tune.ogg)
set(ONDRISK_LEVEL_FILES
  ${ONDRISK_LEVELS_DIR}/rec_bands32.f32
  ${ONDRISK_LEVELS_DIR}/rec_bands4a.f32
  ${ONDRISK_LEVELS_DIR}/rec_bands4b.f32)
set(ONDRISK_LEVELS_SOURCE ${ONDRISK_GENERATED_DIR}/recorded_levels.cpp)
set(music_pictures ${ONDRISK_CONTENT_DIR}/music_spectrogram.png ${ONDRISK_CONTENT_DIR}/music_levels.png)
ondrisk_generator(
  NAME gen_music
  SOURCES
    music/gen_music.cpp music/dsp.cpp music/instruments.cpp music/score.cpp music/mixer.cpp
    music/levels.cpp music/encode.cpp music/pictures.cpp
  LIBS ondrisk_imageio PkgConfig::FFTW PkgConfig::VORBIS
  OUTPUTS ${ONDRISK_TUNE} ${ONDRISK_LEVEL_FILES} ${ONDRISK_LEVELS_SOURCE} ${music_pictures}
  ARGS --ogg ${ONDRISK_TUNE} --levels ${ONDRISK_LEVELS_DIR} --source ${ONDRISK_LEVELS_SOURCE}
       --pictures ${ONDRISK_CONTENT_DIR}
  COMMENT "Synthesising the soundtrack and measuring its levels")
list(APPEND ONDRISK_DATA_FILES ${ONDRISK_TUNE})
list(APPEND ONDRISK_CONTENT_FILES ${ONDRISK_LEVEL_FILES} ${music_pictures})
# The source embeds the raw files with .incbin: recompile it whenever they change.
target_sources(ondrisk_content PRIVATE ${ONDRISK_LEVELS_SOURCE})
set_source_files_properties(${ONDRISK_LEVELS_SOURCE} PROPERTIES OBJECT_DEPENDS "${ONDRISK_LEVEL_FILES}")
