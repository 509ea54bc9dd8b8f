# What the two Windows toolchains share; each names TAMBLOR_MINGW_TRIPLET (the
# compilers' prefix), the processor and the Wine that runs what it builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TAMBLOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMBLOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMBLOR_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TAMBLOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C and C++ runtime linked in: nothing but the system's DLLs beside an executable,
# also under Wine, which does not see the cross compiler's DLLs.
# No time stamp in the header, which would be the link's (and the checksum with it).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
# Released without symbols.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)
