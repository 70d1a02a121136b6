// What the X11 port's window file offers the port's other files.
#ifndef TARAVELLE_X11_WINDOW_H
#define TARAVELLE_X11_WINDOW_H

// While on, the window the toolkit opens maps unmanaged (override-redirect),
// as the toolkit's game-mode window does: for one that fills a switched
// monitor, placed and sized by the program alone.
void mapUnmanaged(bool on);
// While on, the window the toolkit opens asks the window manager for full
// screen (_NET_WM_STATE_FULLSCREEN) as it maps, on the monitor it opens on.
void mapFullScreen(bool on);

#endif
