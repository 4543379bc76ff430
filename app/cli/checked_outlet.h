// The command-line tool's panel outlet: every write goes to uio_out as the program's does,
// and a write the library reports as failed is remembered.
#pragma once

bool panel_write_failed();
void forget_panel_write_failure();
