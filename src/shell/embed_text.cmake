# Writes a C++ source that holds the text of one file as a NUL-terminated
# character array, so that the file becomes part of the program.
#
#   cmake -DINPUT=in.js -DOUTPUT=out.cpp -DNAME=symbol -DNAMESPACE=ns -P embed_text.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.part"
  "// Made from ${INPUT} by embed_text.cmake; do not edit.\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "extern char const ${NAME}[];\n"
  "char const ${NAME}[] = {${bytes}'\\0'};\n\n"
  "}  // namespace ${NAMESPACE}\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
