# The X11 port (Linux and other Unix systems): included once by
# CMakeLists.txt when TARAVELLE_PLATFORM is x11.

# The toolkit and GL as the system has them.
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(GLUT REQUIRED)
find_package(X11 REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian's usual hardening (what dpkg-buildflags gives), which the
# sanitizers' build leaves out.
if(NOT TARAVELLE_SANITIZE)
  target_compile_definitions(taravelle_hardening INTERFACE _FORTIFY_SOURCE=2)
  target_compile_options(taravelle_hardening INTERFACE -fstack-protector-strong
                         -fstack-clash-protection -Wformat -Werror=format-security)
  target_link_options(taravelle_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()

# The port's files, one per subsystem and API (src/app/platform.md).
target_sources(taravelle_core PRIVATE
  src/app/x11/x11_display_mode.cpp
  src/app/x11/linux_mode_guard.cpp
  src/app/x11/posix_ending.cpp
  src/app/x11/x11_window.cpp
  src/app/x11/x11_xwayland.cpp
  src/app/x11/x11_monitor.cpp
  src/app/x11/x11_crtc_mode.cpp
  src/app/x11/x11_minimised.cpp
  src/app/x11/x11_properties.cpp
  src/app/x11/x11_errors.cpp
  src/app/x11/x11_resources.cpp
  src/app/x11/linux_question.cpp
  src/app/x11/posix_prompt.cpp
  src/app/x11/linux_helpers.cpp
  src/app/x11/x11_usage.cpp
  src/app/x11/x11_full_screen_claim.cpp
  src/app/x11/x11_mode_line.cpp
  src/app/x11/x11_focus.cpp)
# taravelle_window_icon: the icon rendered by data/ at build time.
target_link_libraries(taravelle_core PUBLIC X11::X11 X11::Xxf86vm X11::Xrandr OpenGL::GLX
                                            taravelle_window_icon)

# The helpers, each a process of its own. The question box: only it links
# GTK.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_executable(taravelle-question src/question_box/gtk_question_box.cpp
                                  src/question_box/gio_session_bus.cpp)
target_include_directories(taravelle-question PRIVATE src)
target_link_libraries(taravelle-question PRIVATE PkgConfig::GTK3 taravelle_window_icon
                                                 taravelle_warnings taravelle_hardening)
target_compile_definitions(taravelle-question PRIVATE TARAVELLE_APP_ID="${TARAVELLE_APP_ID}")
# The guard: puts the display mode back when the program cannot.
add_executable(taravelle-guard src/mode_guard/x11_mode_guard.cpp
                               src/app/x11/x11_full_screen_claim.cpp
                               src/app/x11/x11_mode_line.cpp
                               src/app/x11/x11_focus.cpp
                               src/app/x11/x11_crtc_mode.cpp
                               src/app/x11/x11_errors.cpp)
target_include_directories(taravelle-guard PRIVATE src)
target_link_libraries(taravelle-guard PRIVATE X11::X11 X11::Xxf86vm X11::Xrandr taravelle_warnings
                                              taravelle_hardening)
add_dependencies(taravelle taravelle-question taravelle-guard)
install(TARGETS taravelle-question taravelle-guard
        RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/taravelle)

# The desktop's files and the window's icon (the Debian package is
# debian/'s).
add_subdirectory(data)

# The tests' support layer (support/), the suites on real X servers
# (tests/) and the bench.
if(PROJECT_IS_TOP_LEVEL AND (BUILD_TESTING OR TARAVELLE_BENCH))
  add_subdirectory(support)
  if(BUILD_TESTING)
    add_subdirectory(tests)
  endif()
  if(NOT TARAVELLE_SANITIZE)
    # The bench counts allocations with its own malloc, which the
    # sanitizers' allocator cannot share.
    add_subdirectory(bench)
  endif()
endif()
