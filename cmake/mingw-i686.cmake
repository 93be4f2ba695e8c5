# The shipped build: 32-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
# 32-bit code cannot run on these machines, only in the emulated guest (scripts/guest), whose
# 32-bit Wine loader this is. The tests are listed at test time, so the build never runs them.
if(CMAKE_HOST_LINUX)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
endif()
