# tests/content: the content tests run the generators themselves, found by their targets.
foreach(test test_content_images_determinism test_content_font_cells test_content_music_repeat
             test_content_pack_package)
  target_compile_definitions(${test} PRIVATE
    ONDRISK_GEN_IMAGES="$<TARGET_FILE:gen_images>" ONDRISK_GEN_FONT="$<TARGET_FILE:gen_font>"
    ONDRISK_GEN_MUSIC="$<TARGET_FILE:gen_music>" ONDRISK_PACKER="$<TARGET_FILE:ondrisk_pack>")
  add_dependencies(${test} gen_images gen_font gen_music ondrisk_pack)
endforeach()
