/*
 * Turns a recording file back into a list of records that tests can compare and print. The bytes
 * go through RecordingReader, and each sound is looked up in the vocabulary by its samples to get
 * a word index. recorded_while joins the steps: it enters a temporary directory, switches the
 * global recording_on around the speech, and parses the file before the directory goes.
 */
#include "spoken.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "recording.h"
#include "recording_reader.h"
#include "vocabulary.h"

std::ostream& operator<<(std::ostream& out, const Record& record) {
    switch (record.kind) {
    case Record::Kind::speed:
        return out << "speed " << record.value;
    case Record::Kind::pause:
        return out << "pause " << record.value;
    case Record::Kind::sound:
        // The index is -1 for a sound that is no word, which must not reach word_table.
        if (record.value >= 0)
            return out << "word " << record.value << " \"" << word_table[record.value].text << '"';
        return out << "sound of " << record.bytes.size() << " bytes";
    }
    return out;
}

Record speed_record(int speed) {
    return {Record::Kind::speed, speed, {}};
}
Record pause_record(int pause_ms) {
    return {Record::Kind::pause, pause_ms, {}};
}
Record word_record(int word) {
    // The samples can stay empty because records compare by kind and value only.
    return {Record::Kind::sound, word, {}};
}

int word_of(const std::vector<std::uint8_t>& bytes) {
    for (int word = 0; word < recorded_words; ++word) {
        // word_end is the index of the word's last byte, so a word from 10 to 12 is 3 bytes long.
        const std::size_t length = std::size_t{word_end[word]} - word_start[word] + 1;
        if (length == bytes.size() &&
            std::equal(bytes.begin(), bytes.end(), sample_store + word_start[word]))
            return word;
    }
    return -1;
}

std::vector<Record> parse_records(const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 0;
    // Gives the reader at most what is left; once all bytes are handed out it returns 0.
    RecordingReader reader([&](std::uint8_t* buffer, std::uint32_t wanted) {
        const std::size_t n = std::min<std::size_t>(wanted, bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, buffer);
        at += n;
        return static_cast<std::int64_t>(n);
    });
    std::vector<Record> records;
    VelpRecord record;
    for (;;) {
        switch (reader.next(record)) {
        case RecordingReader::Result::end:
            return records;
        case RecordingReader::Result::fault:
            // The test fails without stopping, and the records before the damage are still
            // returned, so a comparison can show how far the recording was good.
            ADD_FAILURE() << "damaged recording at byte " << reader.fault_offset() << ": "
                          << RecordingReader::describe(reader.fault());
            return records;
        case RecordingReader::Result::record:
            break;
        }
        switch (record.kind) {
        case VelpRecord::Kind::speed:
            records.push_back(speed_record(record.speed_number));
            break;
        case VelpRecord::Kind::pause:
            records.push_back(pause_record(record.pause_ms));
            break;
        case VelpRecord::Kind::sound:
            // The samples are kept beside the index so that an unknown sound can be printed with
            // its size.
            records.push_back({Record::Kind::sound, word_of(record.samples), record.samples});
            break;
        }
    }
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<Record> read_records(const std::filesystem::path& file) {
    return parse_records(read_bytes(file));
}

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "murml-test-XXXXXX").string();
    // mkdtemp writes the name it made over the X's, so it needs a writable buffer, and pattern
    // then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    // Steps out first, so that the process is not left in a directory that no longer exists.
    std::filesystem::current_path(previous_);
    // The overloads that take an error code report failure through it instead of throwing, which
    // matters in a destructor.
    std::error_code ignored;
    // Gives the owner full rights back, since a directory without write permission could not be
    // emptied.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<Record> recorded_while(const std::function<void()>& speak) {
    TempDir dir;
    recording_on = 1;
    speak();
    recording_on = 0;
    // The result is complete before dir is destroyed and takes the file with it.
    return read_records(dir.path() / recording_file_name);
}
