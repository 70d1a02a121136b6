// Keyboard commands: Escape quits, 1 switches antialiasing, 2 wireframe.
#ifndef TARAVELLE_KEYS_H
#define TARAVELLE_KEYS_H

inline constexpr unsigned char keyEscape = 27;
inline constexpr unsigned char keyAntialiasing = '1';
inline constexpr unsigned char keyWireframe = '2';

// Each key with its line in the console's legend (in French, printed at
// start-up) and in --help, in the order both list them.
struct KeyCommand {
    unsigned char key;
    const char* legend;
    const char* usage;
};
inline constexpr char keyLegendHeading[] = "\nTouches :\n";
inline constexpr KeyCommand keyCommands[] = {
    {keyEscape, "\tESC - Quitter\n", "  Escape  quit (exit status 1)\n"},
    {keyAntialiasing, "\t1 - Activation/Arret de l'antialiasing\n",
     "  1       antialiasing on/off\n"},
    {keyWireframe, "\t2 - Activation/Arret du mode filaire\n", "  2       wireframe on/off\n"},
};

// Keyboard callback; the pointer position is ignored.
void handleKey(unsigned char key, int x, int y);

#endif
