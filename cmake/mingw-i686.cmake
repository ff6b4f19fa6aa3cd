# Cross build of tidemark.exe for 32-bit Windows with the Debian MinGW-w64
# compilers. The posix thread model is used throughout: GCC 12's win32 model
# has no std::thread, which the image build relies on, and mixing the two
# models in one program would give two incompatible C++ runtimes.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TIDEMARK_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TIDEMARK_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TIDEMARK_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TIDEMARK_MINGW_PREFIX}-windres REQUIRED)
set(CMAKE_AR ${TIDEMARK_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TIDEMARK_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TIDEMARK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in, the C and C++ runtimes and winpthreads included, so
# the program runs on a bare Windows with no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Windows 7 is the oldest system the program supports: with these the
# headers offer nothing newer, for the core as much as for the program.
#
# 32-bit Windows keeps the stack aligned to 4 bytes only, while GCC here
# assumes 16; the vector code of the packer, scaler and converter spills
# 16-byte registers to the stack, so every function that needs more than 4
# bytes of alignment realigns its own frame (-mincoming-stack-boundary=2).
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -mincoming-stack-boundary=2")
