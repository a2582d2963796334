// velp: plays recording files, each in turn, through the same speaker as murml.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"
#include "interpreter.h"
#include "pc.h"
#include "process_start.h"
#include "recording_reader.h"
#include "startup.h"
#include "vocabulary.h"

namespace {

void play(const VelpRecord& record) {
    switch (record.kind) {
    case VelpRecord::Kind::speed:
        set_speed(record.speed_number);
        break;
    case VelpRecord::Kind::pause:
        wait_ms_or_key(record.pause_ms);
        break;
    case VelpRecord::Kind::sound:
        std::memcpy(packed_buffer, record.samples.data(), record.samples.size());
        play_packed(static_cast<std::uint16_t>(record.samples.size()));
        break;
    }
}

// Plays what it can of one file; false, with one line on stderr, when the file is damaged
// or cannot be read.
bool play_recording(const char* name) {
    const FileHandle file = file_open_read(name);
    if (file == no_file) {
        std::fprintf(stderr, "velp: %s: %s\n", name,
                     errno == EINVAL ? "not a regular file" : std::strerror(errno));
        return false;
    }
    // Every recording stands on its own: what one file left of the speed is not the next's.
    set_speed(regular_speed);
    RecordingReader reader([file](std::uint8_t* buffer, std::uint32_t bytes) {
        return file_read(file, buffer, bytes);
    });
    VelpRecord record;
    for (;;) {
        switch (reader.next(record)) {
        case RecordingReader::Result::record:
            play(record);
            continue;
        case RecordingReader::Result::end:
            file_close(file);
            return true;
        case RecordingReader::Result::fault:
            file_close(file);
            std::fprintf(stderr, "velp: %s: damaged recording at byte %llu: %s\n", name,
                         static_cast<unsigned long long>(reader.fault_offset()),
                         RecordingReader::describe(reader.fault()));
            return false;
        }
    }
}

} // namespace

// Standard output, flushed: 0, or 1 with one line when it could not be written.
int finish_standard_output() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "velp: standard output: %s\n", std::strerror(errno));
    return 1;
}

constexpr char usage_text[] =
    "usage: velp FILE...\n"
    "Plays recording files, each in turn: the sentences that murml's Compose screen saves\n"
    "with F10 to the file test. A key ends a pause. MURML_AUDIO=wav:FILE writes a WAV file.\n"
    "--help and --version count only as the sole argument; a file of that name is\n"
    "./--help. The manual: man velp\n";

int main(int argc, char** argv) {
    if (!process_start()) {
        std::fprintf(stderr, "velp: /dev/null: %s\n", std::strerror(errno));
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage_text, stdout);
        return finish_standard_output();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("velp (Murmelin) %s\n", MURML_VERSION);
        return finish_standard_output();
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: velp FILE...\n");
        return 2;
    }
    MachineConfig config = config_from_environment("velp", false);
    for (int i = 1; i < argc; ++i)
        config.inputs.push_back({argv[i], std::string("the recording ") + argv[i]});
    pc_power_on(config);
    startup();
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (!play_recording(argv[i])) status = 1;
    }
    dos_exit(status);
}
