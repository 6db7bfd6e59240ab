# Writes the C++ table of the built-in pictures (script mode):
#   cmake -DPICTURE_DIR=<folder> -DOUTPUT=<file.cpp> -P EmbedPictures.cmake
# Each picture file becomes one resource named by its file name in upper case with the dot turned
# into "_": "default_smiley_3.png" is "DEFAULT_SMILEY_3_PNG".
file(GLOB files "${PICTURE_DIR}/*.png" "${PICTURE_DIR}/*.jpg" "${PICTURE_DIR}/*.jpeg" "${PICTURE_DIR}/*.bmp")
list(SORT files)
set(arrays "")
set(entries "")
set(index 0)
string(REPEAT "0x..," 16 sixteen)
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  string(REPLACE "." "_" name "${name}")
  string(TOUPPER "${name}" name)
  file(READ "${file}" hex HEX)
  if(hex STREQUAL "")
    message(FATAL_ERROR "Empty picture file ${file}")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(${sixteen})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const uint8_t Picture${index}[] = {\n    ${bytes}\n};\n\n")
  string(APPEND entries "    {\"${name}\", Picture${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  message(FATAL_ERROR "No picture in ${PICTURE_DIR}")
endif()
file(WRITE "${OUTPUT}.tmp"
"// Generated from resources/pictures by resources/EmbedPictures.cmake; do not edit.
#include \"styling/ImageResources.h\"

namespace oxbrow {
namespace {

${arrays}const TPictureResource Resources[] = {
${entries}};

} // namespace

std::span<const TPictureResource> BuiltInPictureResources() {
    return Resources;
}

} // namespace oxbrow
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
