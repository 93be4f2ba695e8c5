# MinGW-w64 for the architecture that the including toolchain file sets in CMAKE_SYSTEM_PROCESSOR.
# Everything is linked statically, and GoogleTest needs a libstdc++ with std::mutex: Debian's cross
# compilers have one only in their -posix variants; MinGW-w64 on Windows (MSYS2's, for one) uses
# posix threads already and has its compilers and windres, for its own architecture, on PATH.
set(CMAKE_SYSTEM_NAME Windows)
if(CMAKE_HOST_WIN32)
  set(CMAKE_C_COMPILER gcc)
  set(CMAKE_CXX_COMPILER g++)
  set(CMAKE_RC_COMPILER windres)
else()
  set(triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
  set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
  set(CMAKE_RC_COMPILER ${triplet}-windres)
  set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
endif()
