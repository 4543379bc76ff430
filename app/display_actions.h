// What the panel shows at each event of the window's life.
#pragma once

void panel_start();    // the window was created
void show_greeting();  // the greeting timer expired
void show_fields();    // "LCD表示" was clicked
void show_clock();     // "時間" was clicked
void shut_down();      // the window was destroyed
