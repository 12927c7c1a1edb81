# Cross-building for 64-bit ARM Linux with Debian's cross compiler and the
# arm64 libraries of a multiarch install (dpkg --add-architecture arm64;
# libsdl2-dev:arm64 and the like), which live in /usr/lib/aarch64-linux-gnu.
# What is built runs here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# Debian's name for the architecture, for the package.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
