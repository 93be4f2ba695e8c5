# The Windows presets: the layer, the program, its resources, the exe, and the Windows test tiers.
enable_language(RC)

# On Windows the compilers are whichever MinGW-w64 is on PATH: it must build for this preset's
# architecture, or the 32-bit preset would quietly make a 64-bit exe.
if((CMAKE_SYSTEM_PROCESSOR STREQUAL "i686" AND NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
   OR (CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64" AND NOT CMAKE_SIZEOF_VOID_P EQUAL 8))
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not build for ${CMAKE_SYSTEM_PROCESSOR}: "
    "use the MinGW-w64 of that architecture (MSYS2: the MINGW32 shell for i686, MINGW64 for x86_64)")
endif()

# The stored-form compiler runs on the build machine, so it is built by the build machine's own
# compiler, whichever CMake finds there, as a project of its own inside this build tree.
include(ExternalProject)
set(host_formc ${CMAKE_BINARY_DIR}/host-tools/formc${CMAKE_HOST_EXECUTABLE_SUFFIX})
ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -G Ninja -DCMAKE_BUILD_TYPE=Release
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${host_formc})
add_executable(formc IMPORTED)
set_target_properties(formc PROPERTIES IMPORTED_LOCATION ${host_formc})
add_dependencies(formc host_tools)

rowveil_compile_form(${CMAKE_SOURCE_DIR}/res/MainForm.dfm ${CMAKE_BINARY_DIR}/MainForm.bin)

# The version is project()'s alone: the version resource and the manifest's identity take it from
# there (as scripts/release does for the archive's name).
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/RowVeilVersion.h CONTENT
"#define ROWVEIL_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0
#define ROWVEIL_VERSION_TEXT \"${PROJECT_VERSION}\"
")
configure_file(res/RowVeil.manifest.in ${CMAKE_BINARY_DIR}/RowVeil.manifest @ONLY)

# Statically linked: the exes import nothing but the system's own DLLs.
add_link_options(-static)
# Reproducible: the link's clock would go into the PE header (and the checksum over it), so two
# builds of one commit differed; with no time stamp (0) the bytes depend on the sources alone.
add_link_options(-Wl,--no-insert-timestamp)

# Loading from the system folder needs nothing else of the layer: the benchmarks' bare baseline
# links it alone.
add_library(system_library STATIC src/vcl/SystemLibrary.cpp)
target_include_directories(system_library PUBLIC src/vcl)
target_link_libraries(system_library PRIVATE rowveil_warnings)

add_library(vcl STATIC
  src/vcl/Application.cpp src/vcl/Controls.cpp src/vcl/Monitors.cpp src/vcl/Forms.cpp src/vcl/ExtCtrls.cpp
  src/vcl/Graphics.cpp)
target_include_directories(vcl PUBLIC src/vcl)
target_link_libraries(vcl PUBLIC vcl_portable system_library PRIVATE rowveil_warnings)

add_library(rowveil_core STATIC src/Main.cpp src/LinePattern.cpp src/SecondStart.cpp)
target_include_directories(rowveil_core PUBLIC src)
target_link_libraries(rowveil_core PUBLIC vcl PRIVATE rowveil_warnings)

add_library(rowveil_res OBJECT res/RowVeil.rc)
target_include_directories(rowveil_res PRIVATE res ${CMAKE_BINARY_DIR})
set_source_files_properties(res/RowVeil.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_BINARY_DIR}/MainForm.bin;${CMAKE_BINARY_DIR}/RowVeilVersion.h;${CMAKE_SOURCE_DIR}/res/MainIcon.ico;${CMAKE_BINARY_DIR}/RowVeil.manifest")

add_executable(RowVeil WIN32 src/WinMain.cpp $<TARGET_OBJECTS:rowveil_res>)
target_link_libraries(RowVeil PRIVATE rowveil_core rowveil_warnings)
# The 32-bit exe is left without --large-address-aware: it peaks below 100 MB (the 64 MiB pattern
# included) and reading any stored form is bounded (MaxStoredReadBytes in src/vcl/StoredFormReader.h) at
# a few tens of MB, so 2 GB is plenty, and every test runs it as it ships.
target_link_options(RowVeil PRIVATE -s)

# How many times slower than native the machine that runs this preset's tests is: the tests' hang
# guards and ctest's time limits are multiplied by it (and the waits the benchmarks share with them).
set(ROWVEIL_TEST_TIME_SCALE 1 CACHE STRING "factor for the tests' time bounds")
add_subdirectory(bench)
add_subdirectory(tests/pe)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_subdirectory(tests/common)
  add_subdirectory(tests/dwm)
  if(ROWVEIL_GTEST)
    add_subdirectory(tests/win)
    add_subdirectory(tests/e2e)
  endif()
  # The soak reads another process's memory figures at a 64-bit process's offsets.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_subdirectory(tests/soak)
  endif()
endif()
