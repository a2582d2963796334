// The Compose screen: five sentence fields under the vocabulary, edited with the form
// editor. Enter speaks the focused sentence, F10 saves it to the recording file, Esc or Enter
// on the exit field leaves. The sentences and the insert mode last for the whole run.
#pragma once

#include <array>

#include "form.h"
#include "menu.h"

constexpr int compose_fields = 6;
// Five sentences of 64 cells and the exit field, then the end record.
extern std::array<FormField, compose_fields + 1> compose_form;

// The Compose item's handler: frame, screen, editing from Sentence 1 on, frame again;
// returns the main menu.
const MenuItem* compose_screen(const MenuItem* menu);
// Everything of the screen but the fields: title, key line, vocabulary, dividers and the
// column that separates titles from sentences.
void draw_compose_screen();

// The sentences as the program starts with them (tests).
void reset_compose_form();
