#pragma once

#include <fluidsynth.h>

namespace platform {

// The FluidSynth functions the music uses, taken from the library when music
// is first chosen rather than at the program's start: the library and the ones
// it pulls in would otherwise add to every start-up.
struct FluidSynthLibrary {
    decltype(&::new_fluid_settings) new_fluid_settings;
    decltype(&::delete_fluid_settings) delete_fluid_settings;
    decltype(&::fluid_settings_setnum) fluid_settings_setnum;
    decltype(&::fluid_settings_setint) fluid_settings_setint;
    decltype(&::fluid_settings_setstr) fluid_settings_setstr;
    decltype(&::new_fluid_synth) new_fluid_synth;
    decltype(&::delete_fluid_synth) delete_fluid_synth;
    decltype(&::fluid_synth_sfload) fluid_synth_sfload;
    decltype(&::fluid_synth_sfunload) fluid_synth_sfunload;
    decltype(&::fluid_synth_write_s16) fluid_synth_write_s16;
    decltype(&::fluid_synth_all_sounds_off) fluid_synth_all_sounds_off;
    decltype(&::fluid_synth_reverb_on) fluid_synth_reverb_on;
    decltype(&::fluid_synth_chorus_on) fluid_synth_chorus_on;
    decltype(&::new_fluid_player) new_fluid_player;
    decltype(&::delete_fluid_player) delete_fluid_player;
    decltype(&::fluid_player_add) fluid_player_add;
    decltype(&::fluid_player_play) fluid_player_play;
    decltype(&::fluid_player_stop) fluid_player_stop;
    decltype(&::fluid_player_get_status) fluid_player_get_status;
    decltype(&::fluid_is_midifile) fluid_is_midifile;
    decltype(&::fluid_set_log_function) fluid_set_log_function;
};

// The library, loaded on first use; null when it cannot be loaded (no music then).
const FluidSynthLibrary* fluidSynthLibrary();

} // namespace platform
