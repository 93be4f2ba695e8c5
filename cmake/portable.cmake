# Shared by the main project and the stand-alone build of tools/: the warning policy and the
# pieces of the class-library layer that need no Windows.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Our own code builds without a warning; third-party code (GoogleTest) is not held to it.
add_library(rowveil_warnings INTERFACE)
target_compile_options(rowveil_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)

set(ROWVEIL_VCL_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/vcl)
add_library(vcl_portable STATIC
  ${ROWVEIL_VCL_DIR}/SysUtils.cpp ${ROWVEIL_VCL_DIR}/StoredForm.cpp ${ROWVEIL_VCL_DIR}/StoredFormReader.cpp
  ${ROWVEIL_VCL_DIR}/StoredFormWriter.cpp ${ROWVEIL_VCL_DIR}/Classes.cpp
  ${ROWVEIL_VCL_DIR}/Placement.cpp)
target_include_directories(vcl_portable PUBLIC ${ROWVEIL_VCL_DIR})
target_link_libraries(vcl_portable PRIVATE rowveil_warnings)

# Format() follows C99 printf everywhere; on Windows that takes MinGW's own printf, not msvcrt's.
if(WIN32)
  target_compile_definitions(vcl_portable PUBLIC __USE_MINGW_ANSI_STDIO=1)
endif()
