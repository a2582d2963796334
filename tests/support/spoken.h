// What the speech engine said, read back from the recording file it writes while recording
// is on: the most exact account of every word, speed and pause, in order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct Record {
    enum class Kind { speed, pause, sound } kind = Kind::sound;
    int value = 0; // the speed, the pause in ms, or the word index of a sound (-1: no word)
    std::vector<std::uint8_t> bytes; // a sound's samples

    bool operator==(const Record& other) const {
        return kind == other.kind && value == other.value;
    }
};
std::ostream& operator<<(std::ostream& out, const Record& record);

Record speed_record(int speed);
Record pause_record(int pause_ms);
Record word_record(int word);

// Parses a recording file; a malformed one fails the test that reads it.
std::vector<Record> read_records(const std::filesystem::path& file);
std::vector<Record> parse_records(const std::vector<std::uint8_t>& bytes);

// The index of the vocabulary word whose recording is `bytes`, or -1.
int word_of(const std::vector<std::uint8_t>& bytes);

// Makes and enters a fresh directory, and leaves and removes it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Runs `speak` with recording on, in a fresh directory, and returns what it recorded.
std::vector<Record> recorded_while(const std::function<void()>& speak);

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
