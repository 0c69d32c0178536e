# The texture-loading tests read their JPEGs through a test double of the package loader
# (support_fileopen.cpp), so that they need no package.
target_sources(test_assets_jpeg PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support_fileopen.cpp)
