# quartalo.exe: a windowed program (no console) with its icon group, manifest
# and version information, and WebView2's loader beside it. Included from
# src/app/CMakeLists.txt for Windows builds.
set(packaging ${PROJECT_SOURCE_DIR}/packaging/windows)
find_program(QUARTALO_ICOTOOL icotool REQUIRED)

# The six icon sizes in one group; the largest stays PNG, as Windows keeps it.
set(quartalo_icon ${CMAKE_CURRENT_BINARY_DIR}/quartalo.ico)
set(icon_pngs)
foreach(size 16 32 48 64 128)
  list(APPEND icon_pngs ${PROJECT_SOURCE_DIR}/icons/png/quartalo-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${quartalo_icon}
  COMMAND ${QUARTALO_ICOTOOL} -c -o ${quartalo_icon} ${icon_pngs}
          -r ${PROJECT_SOURCE_DIR}/icons/png/quartalo-256.png
  DEPENDS ${icon_pngs} ${PROJECT_SOURCE_DIR}/icons/png/quartalo-256.png
  COMMENT "Making the icon group of quartalo.exe"
  VERBATIM)

set(QUARTALO_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(quartalo_manifest ${CMAKE_CURRENT_BINARY_DIR}/quartalo.exe.manifest)
configure_file(${packaging}/quartalo.exe.manifest ${quartalo_manifest} @ONLY)
configure_file(${packaging}/quartalo.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quartalo.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quartalo.rc PROPERTIES
  OBJECT_DEPENDS "${quartalo_icon};${quartalo_manifest}")
target_sources(quartalo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quartalo.rc)
set_target_properties(quartalo PROPERTIES WIN32_EXECUTABLE ON)

# Named from the package folder given on the command line: src/shell, which
# also names it, is configured after this file, so its cache entry is still
# empty in a fresh build tree.
set(quartalo_webview2_loader ${QUARTALO_WEBVIEW2_DIR}/runtimes/win-x64/native/WebView2Loader.dll)
add_custom_command(TARGET quartalo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${quartalo_webview2_loader} $<TARGET_FILE_DIR:quartalo>
  VERBATIM)

# The per-user installer, made with wixl (msitools).
find_program(QUARTALO_WIXL wixl)
if(QUARTALO_WIXL)
  # wixl reads the files by names relative to where it runs: the program's folder.
  set(quartalo_msi ${CMAKE_BINARY_DIR}/Quartalo-${PROJECT_VERSION}.msi)
  file(RELATIVE_PATH icon_from_program ${CMAKE_BINARY_DIR} ${quartalo_icon})
  add_custom_command(
    OUTPUT ${quartalo_msi}
    COMMAND ${QUARTALO_WIXL} -a x64 -D Version=${PROJECT_VERSION} -D IconFile=${icon_from_program}
            -o ${quartalo_msi} ${packaging}/quartalo.wxs
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS quartalo ${packaging}/quartalo.wxs ${CMAKE_BINARY_DIR}/e_sqlite3.dll
    COMMENT "Making the installer Quartalo-${PROJECT_VERSION}.msi"
    VERBATIM)
  add_custom_target(quartalo-msi DEPENDS ${quartalo_msi})
endif()
