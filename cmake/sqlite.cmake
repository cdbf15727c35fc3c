# SQLite for the client file, as the target quartalo_sqlite.
# Linux: the system's library (Debian's libsqlite3-dev).
# Windows: see cmake/sqlite-windows.cmake.
if(TARGET quartalo_sqlite)
  return()
endif()
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/sqlite-windows.cmake)
else()
  find_package(SQLite3 REQUIRED)
  add_library(quartalo_sqlite INTERFACE)
  target_link_libraries(quartalo_sqlite INTERFACE SQLite::SQLite3)
endif()
