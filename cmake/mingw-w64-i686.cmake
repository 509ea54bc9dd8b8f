# 32-bit Windows, for 32- and 64-bit systems alike, run by Wine's 32-bit loader in a
# prefix of its own kind.
set(TAMBLOR_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
set(TAMBLOR_WINEARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
