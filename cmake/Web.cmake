# The browser build (emcmake, scripts/web). The same libraries and tests as on desktop; the
# atlases come from a desktop build, since the atlas builder is a host tool.
set(RR_BUILD_ART OFF CACHE BOOL "" FORCE)
set(RR_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# C++ exceptions carry content errors; Debian's emscripten ships the JavaScript-based unwinder.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# Programs that run under node (the test suites, the headless driver) see the real file system.
set(RR_NODE_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1)
# RR_COMPONENT also names classes that are not components, so its HookMask cannot say override.
add_compile_options(-Wno-inconsistent-missing-override)
# libc++ 13's coroutines are the experimental ones (port/Coroutine.hpp); clang 14 says so at
# every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)
