// DOS files in the page: the files the page hands to the program (the recording file `test`
// from the browser's storage, a recording dropped on the page) are held in memory; what the
// program appends goes to the page's script at once, which keeps it in the browser's storage,
// and a hold on a file is the page's too: the script holds it against the other tabs.
#include <emscripten.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pc.h"

namespace {

struct OpenFile {
    std::string name;
    std::size_t position = 0;
    bool append = false;
    bool held = false;
};

std::map<std::string, std::vector<std::uint8_t>> files;
std::map<FileHandle, OpenFile> open_files;
FileHandle next_handle = 5; // after the DOS's own five

EM_JS(void, browser_file_appended, (const char* name, const std::uint8_t* data, int bytes),
      { Module["browser"].file_appended(UTF8ToString(name), HEAPU8.slice(data, data + bytes)); });
EM_JS(void, browser_file_held, (const char* name, int held),
      { Module["browser"].file_held(UTF8ToString(name), held != 0); });

FileHandle open(const char* name, bool append) {
    const FileHandle handle = next_handle++;
    open_files[handle] = OpenFile{name, 0, append};
    return handle;
}

} // namespace

FileHandle file_open_read(const char* name) {
    if (files.find(name) == files.end()) {
        errno = ENOENT;
        return no_file;
    }
    return open(name, false);
}

FileHandle file_open_append(const char* name) {
    files[name]; // created when missing
    return open(name, true);
}

// Each program of the page has its own files; the page joins what they append, one whole
// record at a time, and writes what is appended while the file is held as one save, which
// another tab's save never comes into. The program does not wait: the page keeps the held
// records until the other tab's save is over.
FileHandle file_open_held(const char* name) {
    const FileHandle handle = file_open_append(name);
    open_files[handle].held = true;
    browser_file_held(name, 1);
    return handle;
}

std::int64_t file_length(FileHandle file) {
    const auto open_file = open_files.find(file);
    if (open_file == open_files.end()) return -1;
    return static_cast<std::int64_t>(files[open_file->second.name].size());
}

std::int64_t file_read(FileHandle file, void* buffer, std::uint32_t bytes) {
    const auto open_file = open_files.find(file);
    if (open_file == open_files.end() || open_file->second.append) return -1;
    const std::vector<std::uint8_t>& data = files[open_file->second.name];
    std::size_t& position = open_file->second.position;
    const std::size_t count =
        std::min<std::size_t>(bytes, data.size() - std::min(position, data.size()));
    if (count > 0) std::memcpy(buffer, data.data() + position, count);
    position += count;
    return static_cast<std::int64_t>(count);
}

std::int64_t file_read_some(FileHandle file, void* buffer, std::uint32_t bytes) {
    return file_read(file, buffer, bytes);
}

bool file_append_whole(FileHandle file, const void* data, std::uint32_t bytes) {
    const auto open_file = open_files.find(file);
    if (open_file == open_files.end() || !open_file->second.append) return false;
    std::vector<std::uint8_t>& contents = files[open_file->second.name];
    const auto* first = static_cast<const std::uint8_t*>(data);
    contents.insert(contents.end(), first, first + bytes);
    browser_file_appended(open_file->second.name.c_str(), first, static_cast<int>(bytes));
    return true;
}

void file_close(FileHandle file) {
    const auto open_file = open_files.find(file);
    if (open_file == open_files.end()) return;
    if (open_file->second.held) browser_file_held(open_file->second.name.c_str(), 0);
    open_files.erase(open_file);
}

void file_close_all() {
    while (!open_files.empty()) file_close(open_files.begin()->first);
}

// The page's keyboard is the program's standard input: murml with no words starts the shell.
bool file_is_console(FileHandle file) {
    return file == standard_input;
}

extern "C" {
// The page hands over a file before the program starts: `bytes` bytes at `data`.
EMSCRIPTEN_KEEPALIVE void browser_put_file(const char* name, const std::uint8_t* data, int bytes) {
    files[name].assign(data, data + bytes);
}
}
