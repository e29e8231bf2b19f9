// The title picture's menu: new game, continue, high scores, the three
// settings and "Exit to OS".
#pragma once

// Called by the top-level loop before every sequence of levels.
void show_title_menu();
