// How the host provides the emulated PC: chosen once, before the program starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class AudioOut {
    device, // the default sound device, in real time
    wav,    // a WAV file, in virtual time (as fast as the host computes)
    none,   // nowhere, in virtual time
};

enum class CpuClass {
    host,  // what the host is: an 80286 or later
    i8088, // an 8088 at 4.77 MHz, with modelled instruction timing
};

// A file the program reads, which a WAV file must never be: its name ("" for standard
// input) and how a message names it ("the sound file ring").
struct MachineInput {
    std::string path;
    std::string description;
};

struct MachineConfig {
    AudioOut audio = AudioOut::device;
    std::string wav_path;
    CpuClass cpu = CpuClass::host;
    bool display = false;        // a text display on the terminal (the interactive mode)
    std::uint8_t video_mode = 3; // the BIOS video mode that the terminal calls for
    // The command-line mode reads its tokens from standard input: keys then come from the
    // controlling terminal, when there is one.
    bool tokens_from_input = false;
    std::string program_name = "murml";
    // What the program reads: a WAV file that is one of them (by any name) is refused before
    // anything is written, as writing it would destroy the input.
    std::vector<MachineInput> inputs;
};

// Reads MURML_AUDIO and MURML_CPU, and asks the terminal for its video mode. A value it does
// not know is reported in one line on standard error and the default is used.
MachineConfig config_from_environment(const char* program_name, bool display);

// Starts the machine. Must come before any other platform operation. A WAV file that
// cannot be written, or that is one of the inputs, ends the program with status 1 and one
// line on standard error.
void pc_power_on(const MachineConfig& config);

// Stops the machine: waits until everything sent to the speaker has been heard, gives the
// terminal back as it was found, then says the notices held for that moment. False when
// the sound could not all be written (a WAV file on a full disk), which has been said in
// one line: the program then ends with status 1. dos_exit calls it; so may a program's
// normal return.
bool pc_power_off();
