/*
 * Checks how config_from_environment turns two environment variables into a sound output, a WAV
 * path and a processor class, and when it complains on standard error. For each row, two Setting
 * objects put the variables in place, the call runs with standard error captured, and the
 * configuration and the captured text are compared with the row. The settings are undone at the
 * end of each pass, so no row sees the values of the one before.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "host.h"

namespace {

// Sets an environment variable for the while, or unsets it for nullptr.
class Setting {
  public:
    Setting(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer that getenv returned.
        if (const char* before = std::getenv(name)) before_ = before;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts back exactly what the constructor found, and removes the variable again if it did not
    // exist.
    ~Setting() {
        if (before_) {
            setenv(name_, before_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, perhaps after a later change, so copying is
    // ruled out.
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; the test passes string
    // literals.
    const char* name_;
    // Without a value the variable was unset, which differs from being set to an empty string.
    std::optional<std::string> before_;
};

TEST(Power, TheEnvironmentChoosesTheSoundAndTheProcessorAndWhatItCannotReadIsSaid) {
    struct Case {
        const char* audio; // MURML_AUDIO, or unset
        const char* cpu;   // MURML_CPU, or unset
        AudioOut out;
        const char* wav_path;
        CpuClass cpu_class;
        // An unset or empty variable gives the default silently; a value that cannot be read gives
        // the same default with a line. "80886" leaves the processor at host and says so.
        bool said; // a line on standard error
    };
    for (const Case c : {
             Case{nullptr, nullptr, AudioOut::device, "", CpuClass::host, false},
             Case{"", "", AudioOut::device, "", CpuClass::host, false},
             Case{"device", nullptr, AudioOut::device, "", CpuClass::host, false},
             Case{"none", "8088", AudioOut::none, "", CpuClass::i8088, false},
             Case{"wav:out.wav", nullptr, AudioOut::wav, "out.wav", CpuClass::host, false},
             Case{"wav:-", nullptr, AudioOut::wav, "-", CpuClass::host, false},
             Case{"wav:wav:", nullptr, AudioOut::wav, "wav:", CpuClass::host, false},
             Case{"wav:", nullptr, AudioOut::device, "", CpuClass::host, true},
             Case{"WAV:out.wav", nullptr, AudioOut::device, "", CpuClass::host, true},
             Case{"none ", nullptr, AudioOut::device, "", CpuClass::host, true},
             Case{"none", "80886", AudioOut::none, "", CpuClass::host, true},
             Case{"none", "8086", AudioOut::none, "", CpuClass::host, true},
             // Control bytes are shown escaped: the line neither ends early nor works on the
             // terminal (a title, a colour, a bell).
             Case{"none\n", nullptr, AudioOut::device, "", CpuClass::host, true},
             Case{"\033]0;title\007wav:x", nullptr, AudioOut::device, "", CpuClass::host, true},
             Case{"none", "\033[31m8088\177", AudioOut::none, "", CpuClass::host, true},
         }) {
        const std::string what = std::string("MURML_AUDIO=") + (c.audio ? c.audio : "(unset)") +
                                 " MURML_CPU=" + (c.cpu ? c.cpu : "(unset)");
        const Setting audio("MURML_AUDIO", c.audio);
        const Setting cpu("MURML_CPU", c.cpu);
        // Capture spans only the call, and is ended before the first expectation, so that the text
        // holds nothing but what the call wrote.
        testing::internal::CaptureStderr();
        const MachineConfig config = config_from_environment("murml", false);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(config.audio, c.out) << what;
        EXPECT_EQ(config.wav_path, c.wav_path) << what;
        EXPECT_EQ(config.cpu, c.cpu_class) << what;
        EXPECT_EQ(said.empty(), !c.said) << what << ": " << said;
        // One row is checked word for word: the ESC byte must appear as the four characters \x1B
        // and the bell as \x07.
        if (std::string(c.audio ? c.audio : "") == "\033]0;title\007wav:x") {
            EXPECT_EQ(said, "murml: MURML_AUDIO=\\x1B]0;title\\x07wav:x is not device, wav:FILE, "
                            "wav:- or none; using device\n");
        }
        if (c.said) {
            EXPECT_EQ(said.find("murml: "), 0u) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
            // The closing newline is itself below 0x20, so the last byte is left out of the check.
            for (const char byte : said.substr(0, said.size() - 1))
                EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << what << ": a control byte said";
        }
    }
}

} // namespace
