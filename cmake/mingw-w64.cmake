# Cross build of the Windows programs with Debian's MinGW-w64 (x86_64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PW_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: GCC 12's win32 one has no std::thread, which the
# IMA ADPCM encoder runs on. Named here, so the machine's choice of default
# does not matter.
set(CMAKE_C_COMPILER ${PW_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PW_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PW_MINGW_PREFIX}-windres)

# libsoxr and libebur128 come from scripts/mingw_deps.sh, built statically.
set(CMAKE_FIND_ROOT_PATH /usr/${PW_MINGW_PREFIX} ${CMAKE_CURRENT_LIST_DIR}/../build-deps/mingw)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Static runtime, so the exes run on a bare Windows (or Wine) without MinGW DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
