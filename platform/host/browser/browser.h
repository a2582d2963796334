// The browser's back ends, for the page built with emcmake: the program runs inside the
// page's AudioWorklet, one instance per program, and the worklet's script (web/) drives it.
// Internal to the platform.
//
// The worklet's script calls, for each quantum of frames that Web Audio asks for:
//   browser_begin_quantum(frames); while (browser_program_due()) <resume the program>;
//   frames = browser_end_quantum();
// The program runs only inside that loop, between the two calls, until its next wait: the
// whole machine has one thread, and no lock is taken.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "frame_path.h"
#include "keyboard.h"
#include "machine_clock.h"
#include "timer_clock.h"

namespace platform::host::browser {

// The audio output as the master clock: machine time advances by exactly the frames that
// Web Audio takes. The program's waits for a sound or a pause end at the same machine times
// as in virtual time (the next millisecond or timer edge), so the page renders the same
// frames as a WAV file; a wait for a key lets the machine run on with the audio.
//
// While the program waits for a key and all is quiet (a second since the last sound, no
// handler of the program's on the timer), the clock sleeps: the page stops its audio, which
// costs nothing then, and the machine follows the host's clock, moved on by the page's ticks
// (browser_host_tick) until the program makes a sound again.
class BrowserClock final : public board::MachineClock {
  public:
    // The speaker is about to move while the clock sleeps: the page's audio starts again,
    // from the host's present.
    void wake_for_sound();
    // The page's audio does not run (the browser reaches no sound device): the host's clock
    // moves the machine on, as while it sleeps, and the frames are dropped, until the audio
    // runs again and takes over at the program's next sound.
    void set_without_audio(bool without);
    void halt(KeyCheck key_arrived) override;
    void spend(TimerClocks clocks) override;
    void wake() override;
    void idle_begin() override;
    void idle_end() override;
    // Waits until every frame up to the machine's last instant has gone out.
    void power_off() override;

    // Gives the program's thread away until machine time `until`; a key ends it sooner
    // when `key_ends`.
    void wait_until(TimerClocks until, bool key_ends);

    // The worklet's side, in the order it calls them.
    void begin_quantum(std::size_t frames);
    bool program_due();
    const float* end_quantum();
    bool waiting() const { return waiting_; }

    // Asleep: the host's clock at `now_ms` moves the machine on; true when the program is
    // due to run.
    bool asleep() const { return asleep_; }
    bool host_tick(double now_ms);
    // Host milliseconds until the program's wait ends, while it sleeps.
    double ms_until_due() const;

  private:
    void drive_from_host_clock(double now_ms);

    bool asleep_ = false;
    bool without_audio_ = false;
    double host_drive_ms_ = 0; // host time up to which the sleeping machine has gone on
    TimerClocks next_ms_edge_ = 0;
    TimerClocks wake_at_ = 0;
    bool waiting_ = false;
    bool key_ends_wait_ = false;
    TimerClocks quantum_end_ = 0;
    std::size_t quantum_frames_ = 0;
    std::vector<float> frames_;
    board::FramePath path_;
};

BrowserClock& browser_clock();

// The page: shows the text page (interactive) or nothing (command line), and takes the keys
// that the page's keyboard events give.
bios::KeySource* open_browser_page(bool interactive);

} // namespace platform::host::browser
