# The Win32 port (Windows, cross-built with MinGW-w64): included once by
# CMakeLists.txt when TARAVELLE_PLATFORM is win32.

# freeglut built as a static library (see scripts/build-windows), found
# through its own package file.
find_package(OpenGL REQUIRED)
find_package(FreeGLUT CONFIG REQUIRED)
add_library(GLUT::GLUT ALIAS FreeGLUT::freeglut_static)

# The port's files, one per subsystem and API (src/app/platform.md); no
# helper programs (the question is a message box).
target_sources(taravelle_core PRIVATE
  src/app/win32/win32_display_mode.cpp
  src/app/win32/win32_ending.cpp
  src/app/win32/win32_window.cpp
  src/app/win32/win32_question.cpp
  src/app/win32/win32_usage.cpp)

# The program's icon, version and manifest; the zip Windows users get.
include(packaging/windows-resources.cmake)
include(packaging/windows-zip.cmake)

# The scene tests built for Windows, run under Wine by the Linux suites.
if(PROJECT_IS_TOP_LEVEL AND BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
