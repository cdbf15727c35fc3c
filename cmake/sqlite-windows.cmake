# SQLite for the Windows build: e_sqlite3.dll for win-x64 from NuGet's
# SQLitePCLRaw.lib.e_sqlite3 (the native build the .NET SQLite stack ships),
# fetched once by `dotnet restore` into the build tree, and the build
# machine's sqlite3.h (Debian's libsqlite3-dev), whose older API the newer
# library keeps. GNU ld links against the DLL itself; the DLL is copied beside
# every program that needs it.
set(QUARTALO_SQLITE_NUGET_VERSION 3.53.3)
set(quartalo_sqlite_packages ${CMAKE_BINARY_DIR}/nuget-packages)
set(quartalo_sqlite_dll
  ${quartalo_sqlite_packages}/sqlitepclraw.lib.e_sqlite3/${QUARTALO_SQLITE_NUGET_VERSION}/runtimes/win-x64/native/e_sqlite3.dll)
if(NOT EXISTS ${quartalo_sqlite_dll})
  find_program(QUARTALO_DOTNET dotnet REQUIRED)
  set(fetch_dir ${CMAKE_BINARY_DIR}/nuget-fetch)
  file(MAKE_DIRECTORY ${fetch_dir})
  file(WRITE ${fetch_dir}/fetch.csproj
"<Project Sdk=\"Microsoft.NET.Sdk\">
  <PropertyGroup><TargetFramework>net10.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageReference Include=\"SQLitePCLRaw.lib.e_sqlite3\" Version=\"${QUARTALO_SQLITE_NUGET_VERSION}\" /></ItemGroup>
</Project>
")
  execute_process(
    COMMAND ${QUARTALO_DOTNET} restore fetch.csproj --packages ${quartalo_sqlite_packages}
    WORKING_DIRECTORY ${fetch_dir}
    RESULT_VARIABLE restored)
  if(NOT restored EQUAL 0 OR NOT EXISTS ${quartalo_sqlite_dll})
    message(FATAL_ERROR "SQLitePCLRaw.lib.e_sqlite3 ${QUARTALO_SQLITE_NUGET_VERSION} could not be restored from NuGet")
  endif()
endif()

# The header alone, in a folder of its own, so that the rest of /usr/include
# never shadows the mingw-w64 headers.
set(quartalo_sqlite_include ${CMAKE_BINARY_DIR}/sqlite-include)
if(NOT EXISTS ${quartalo_sqlite_include}/sqlite3.h)
  file(MAKE_DIRECTORY ${quartalo_sqlite_include})
  file(CREATE_LINK /usr/include/sqlite3.h ${quartalo_sqlite_include}/sqlite3.h SYMBOLIC)
endif()

add_library(quartalo_sqlite INTERFACE)
target_include_directories(quartalo_sqlite INTERFACE ${quartalo_sqlite_include})
target_link_libraries(quartalo_sqlite INTERFACE ${quartalo_sqlite_dll})
foreach(dir ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/tests/app ${CMAKE_BINARY_DIR}/tests/clients)
  file(COPY ${quartalo_sqlite_dll} DESTINATION ${dir})
endforeach()
