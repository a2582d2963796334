// A sound library opened at run time, when a sound device is wanted (a WAV file or no sound
// then costs none of its loading), and its functions found by name.
#pragma once

#include <dlfcn.h>

#include <string>

namespace platform::host::sound {

class Library {
  public:
    // Opens `name` with dlopen's binding `flags`, kept to this program; false, with why in
    // `error`, when it cannot.
    bool open(const char* name, int flags, std::string& error) {
        handle_ = dlopen(name, flags | RTLD_LOCAL);
        if (handle_ != nullptr) return true;
        const char* why = dlerror();
        error = why != nullptr ? why : std::string(name) + " not found";
        return false;
    }
    // Sets `function` to the library's `symbol`, or nullptr where it has none; all_found()
    // tells whether every function asked for this way was there.
    template <typename Pointer>
    void find(Pointer& function, const char* symbol) {
        find_optional(function, symbol);
        all_found_ = all_found_ && function != nullptr;
    }
    // The same for a function that only some versions have.
    template <typename Pointer>
    void find_optional(Pointer& function, const char* symbol) {
        function = reinterpret_cast<Pointer>(dlsym(handle_, symbol));
    }
    bool all_found() const { return all_found_; }

  private:
    void* handle_ = nullptr;
    bool all_found_ = true;
};

} // namespace platform::host::sound
