# The soundtrack and the recorded level tables: gen_music synthesises the track from the
# compiled-in score, encodes data/tune.ogg, measures the three level tables from the same audio
# (raw copies in content/levels/), writes the source that compiles them in, and draws a
# spectrogram and the tables as pictures for inspection.
set(levels_dir ${ONDRISK_CONTENT_DIR}/levels)
ondrisk_packagefiles(tune tune.ogg)
set(level_files ${levels_dir}/rec_bands32.f32 ${levels_dir}/rec_bands4a.f32 ${levels_dir}/rec_bands4b.f32)
set(levels_source ${ONDRISK_GENERATED_DIR}/recorded_levels.cpp)
set(music_pictures ${ONDRISK_CONTENT_DIR}/music_spectrogram.png ${ONDRISK_CONTENT_DIR}/music_levels.png)
ondrisk_generator(
  NAME gen_music
  SOURCES
    music/gen_music.cpp music/dsp.cpp music/instruments.cpp music/score.cpp music/mixer.cpp
    music/levels.cpp music/encode.cpp music/pictures.cpp
  LIBS ondrisk_imageio PkgConfig::FFTW PkgConfig::VORBIS
  OUTPUTS ${tune} ${level_files} ${levels_source} ${music_pictures}
  ARGS --ogg ${tune} --levels ${levels_dir} --source ${levels_source} --pictures ${ONDRISK_CONTENT_DIR}
  COMMENT "Synthesising the soundtrack and measuring its levels")
# The source embeds the raw files with .incbin: recompile it whenever they change.
target_sources(ondrisk_content PRIVATE ${levels_source})
set_source_files_properties(${levels_source} PROPERTIES OBJECT_DEPENDS "${level_files}")
