# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GRIDWICK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${GRIDWICK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRIDWICK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${GRIDWICK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GRIDWICK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The assembler runs out of sections on Beast at -O0, so no build type of
# ours uses it: debug builds are -Og.
set(CMAKE_CXX_FLAGS_DEBUG_INIT "-Og -g")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")

# Programs that run on a bare Windows: the C and C++ run-time libraries and
# winpthreads are linked in, so only Windows' own DLLs are needed. Release
# programs are stripped, as they are shipped.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
