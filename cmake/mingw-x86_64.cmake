# The same sources as a 64-bit Windows build: the one this kernel can run, under wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
# The Windows test tiers run only under Wine, on Linux: they install a DWMAPI.DLL double into the
# system folder, which only a Wine prefix of their own may take.
if(CMAKE_HOST_LINUX AND EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
