/*
 * Fills a table of FluidSynth function pointers from the shared library at run time. The first
 * call of the accessor opens the library and looks up the names in turn; later calls reuse the
 * result. One missing name counts as a failed load, so callers get either the complete table or
 * null.
 */
#include "platform/FluidSynthLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace platform {

namespace {

template <typename Function>
bool take(void* handle, const char* name, Function& slot)
{
    // The slot gives the type and the string picks the symbol, with nothing checking that they
    // agree: a mismatched pair would call through a wrong signature.
    slot = reinterpret_cast<Function>(::dlsym(handle, name));
    return slot != nullptr;
}

bool load(FluidSynthLibrary& lib)
{
    // RTLD_NOW resolves the library's undefined functions here, so an unmet one gives null now
    // rather than failing at a later call.
    void* handle = ::dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    // Kept loaded for the rest of the run: the synthesizer may live until exit.
    return take(handle, "new_fluid_settings", lib.new_fluid_settings)
        && take(handle, "delete_fluid_settings", lib.delete_fluid_settings)
        && take(handle, "fluid_settings_setnum", lib.fluid_settings_setnum)
        && take(handle, "fluid_settings_setint", lib.fluid_settings_setint)
        && take(handle, "fluid_settings_setstr", lib.fluid_settings_setstr)
        && take(handle, "new_fluid_synth", lib.new_fluid_synth)
        && take(handle, "delete_fluid_synth", lib.delete_fluid_synth)
        && take(handle, "fluid_synth_sfload", lib.fluid_synth_sfload)
        && take(handle, "fluid_synth_sfunload", lib.fluid_synth_sfunload)
        && take(handle, "fluid_synth_write_s16", lib.fluid_synth_write_s16)
        && take(handle, "fluid_synth_all_sounds_off", lib.fluid_synth_all_sounds_off)
        && take(handle, "fluid_synth_reverb_on", lib.fluid_synth_reverb_on)
        && take(handle, "fluid_synth_chorus_on", lib.fluid_synth_chorus_on)
        && take(handle, "new_fluid_player", lib.new_fluid_player)
        && take(handle, "delete_fluid_player", lib.delete_fluid_player)
        && take(handle, "fluid_player_add", lib.fluid_player_add)
        && take(handle, "fluid_player_play", lib.fluid_player_play)
        && take(handle, "fluid_player_stop", lib.fluid_player_stop)
        && take(handle, "fluid_player_get_status", lib.fluid_player_get_status)
        && take(handle, "fluid_is_midifile", lib.fluid_is_midifile)
        && take(handle, "fluid_set_log_function", lib.fluid_set_log_function);
}

} // namespace

const FluidSynthLibrary* fluidSynthLibrary()
{
    static FluidSynthLibrary library{};
    static bool loaded = false;
    static std::once_flag once;
    // Concurrent first callers wait until the load has ended. A failed load also returns normally,
    // so it counts as done and is not tried again.
    std::call_once(once, [] { loaded = load(library); });
    return loaded ? &library : nullptr;
}

} // namespace platform
