# The built-in pictures of resources/pictures, compiled into oxbrow_core as a generated table
# (styling/ImageResources.h reads it).
file(GLOB OXBROW_PICTURE_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pictures/*)
set(OXBROW_PICTURE_TABLE ${CMAKE_BINARY_DIR}/generated/PictureResources.cpp)
add_custom_command(OUTPUT ${OXBROW_PICTURE_TABLE}
  COMMAND ${CMAKE_COMMAND} -DPICTURE_DIR=${CMAKE_CURRENT_LIST_DIR}/pictures -DOUTPUT=${OXBROW_PICTURE_TABLE}
          -P ${CMAKE_CURRENT_LIST_DIR}/EmbedPictures.cmake
  DEPENDS ${OXBROW_PICTURE_FILES} ${CMAKE_CURRENT_LIST_DIR}/EmbedPictures.cmake
  COMMENT "Embedding the built-in pictures"
  VERBATIM)
target_sources(oxbrow_core PRIVATE ${OXBROW_PICTURE_TABLE})
