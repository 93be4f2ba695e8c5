# The shipped build: 32-bit Windows. The -posix compilers are the ones whose libstdc++ has
# std::mutex, which GoogleTest needs; everything is linked statically either way.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# 32-bit code cannot run on these machines, only in the emulated guest (scripts/guest), whose
# 32-bit Wine loader this is. The tests are listed at test time, so the build never runs them.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
