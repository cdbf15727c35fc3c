# nlohmann/json for the Windows build: the build machine's header-only copy,
# reached through a folder that holds nothing else, so that the rest of
# /usr/include never shadows the mingw-w64 headers.
set(quartalo_json_root ${CMAKE_BINARY_DIR}/nlohmann-json-include)
if(NOT EXISTS ${quartalo_json_root}/nlohmann/json.hpp)
  file(MAKE_DIRECTORY ${quartalo_json_root})
  file(CREATE_LINK /usr/include/nlohmann ${quartalo_json_root}/nlohmann SYMBOLIC)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${quartalo_json_root})
endif()
set(nlohmann_json_VERSION 3.11.2)
set(nlohmann_json_FOUND TRUE)
