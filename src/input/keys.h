// Keyboard commands: Escape quits, 1 switches antialiasing, 2 wireframe.
#ifndef TARAVELLE_KEYS_H
#define TARAVELLE_KEYS_H

// Keyboard callback; the pointer position is ignored.
void handleKey(unsigned char key, int x, int y);

// Leaves game mode if it is in use, prints the farewell and exits with 1.
[[noreturn]] void quitProgram();

#endif
