/*
 * Builds the shell's starting state on top of the screen machine and takes it down in reverse
 * order.
 */
#include "shell_fixture.h"

#include <cstring>

#include "compose.h"
#include "form.h"
#include "menu.h"
#include "pc.h"
#include "shell.h"

void ShellTest::SetUp() {
    ScreenTest::SetUp();
    reset_menus();
    reset_form_editor();
    reset_compose_form();
    // Allocated after the base SetUp and freed before the base TearDown, so the machine is there
    // for both.
    screen_buffer_0 = static_cast<ScreenBuffer*>(far_alloc(sizeof(ScreenBuffer)));
}

void ShellTest::TearDown() {
    far_free(screen_buffer_0);
    screen_buffer_0 = nullptr;
    ScreenTest::TearDown();
}

std::vector<std::uint8_t> page_snapshot() {
    const std::uint8_t* page = video_page();
    return {page, page + screen_bytes};
}

std::string padded(const char* text, int width) {
    std::string line(text);
    // Also cuts a text longer than the width.
    line.resize(static_cast<std::size_t>(width), ' ');
    return line;
}
