// Options that every fuzz target takes unless ASAN_OPTIONS says otherwise.
//
// Qt keeps its font caches (fontconfig, FreeType, its font database) to the
// end of the process and never frees them; the leak check at exit would report
// them as a crash of any run, even one on an empty input. The test command
// turns that check off too.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
