// The leak checker's exceptions for this test binary: what SDL's X11 video
// and the system libraries it loads keep until the process ends, which is
// not ours to free.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n";
}
