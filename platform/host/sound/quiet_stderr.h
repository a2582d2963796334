// Standard error sent to /dev/null for as long as a QuietStderr lives: the audio libraries
// print their own words of a device they could not open, which the program says in its own.
#pragma once

namespace platform::host::sound {

class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

} // namespace platform::host::sound
