# cmake -DIN=file.lua -DOUT=file.cpp -DNAME=Function -P EmbedScript.cmake
# Writes a C++ source whose function NAME() returns the file's bytes.
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; do not edit.\n"
  "#include <string_view>\n"
  "namespace bv {\n"
  "namespace { const char kData[] = {${bytes} 0}; }\n"
  "std::string_view ${NAME}() { return {kData, sizeof kData - 1}; }\n"
  "}  // namespace bv\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
